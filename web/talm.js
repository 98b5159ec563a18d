// The page around one machine (the body's data-machine names it): the data
// file's folder kept in IndexedDB, the buttons that move chrdata.tal to and
// from the desktop, the program's console output, and its end. The machine
// itself (MACHINE.js and .wasm) draws on #screen and reads the page's input.
'use strict';
(function () {
  const machine = document.body.dataset.machine;
  const dir = '/' + machine;
  const data = dir + '/chrdata.tal';
  // The file the page held before a "Load", offered until the next save.
  const before = dir + '/chrdata.before';
  const $ = id => document.getElementById(id);
  // The status line says what holds now: the last thing that happened, or
  // else what holds all the visit (storage refused); each new step of the
  // person's starts it afresh.
  let standing = '';
  const status = text => { $('status').textContent = text || standing; };
  // Machine settings the page's address may give (ocrat.html?TALM_MOUSE=nec);
  // none of them names a file.
  const settings = ['TALM_MOUSE', 'TALM_MOUSE_CAPTURE', 'TALM_SCALE'];

  if (typeof WebAssembly !== 'object') {
    status('This browser has no WebAssembly, which Talm needs: it cannot run here.');
    return;
  }

  let storage = false;
  let loading = false;  // the page itself is writing the folder
  let text = '';

  // The program's text screen: standard output by lines (the console is
  // the program's terminal), standard error as it comes, unbuffered as DOS
  // writes it; a clear-screen starts afresh, colours are left out.
  let esc = null;
  const show = () => { $('console').textContent = text.replace(/^\n+/, ''); };
  function put(c) {
    if (c === null || c === undefined) return;
    const ch = String.fromCharCode(c);
    if (esc !== null) {
      esc += ch;
      if (/[A-Za-z]/.test(ch)) {
        if (esc === '[2J') text = '';
        esc = null;
        show();
      }
    } else if (c === 27) {
      esc = '';
    } else if (c === 10 || c >= 32) {
      text += ch;
      show();
    }
  }
  const print = line => { for (const c of String(line) + '\n') put(c.charCodeAt(0)); };

  // One writer at a time, across the page's tabs (each holds its own copy
  // of the folder): whatever writes the folder (the program's save, Load's
  // Add and Replace, the coach's Remove) first takes the lock named for the
  // stored file (its path, '/ocrat/chrdata.tal'), then brings its copy of the
  // file up to date from IndexedDB, so that it writes to the file as another
  // tab stored it a moment before; it lets go only once IndexedDB has the
  // result. A lock not had within 10 s is a failed write, as on the desktop.
  // Without Web Locks (an address that is not secure) the file is still read
  // afresh before and stored after.
  const LOCK_WAIT_MS = 10000;
  let held = false;  // this tab is writing the folder under the lock
  // Resolves to the function that stores the folder and lets go (its promise
  // says whether IndexedDB took it), or to null: no lock or no fresh folder.
  function take() {
    if (!storage) return Promise.resolve(() => Promise.resolve(false));
    return new Promise(resolve => {
      const granted = () => new Promise(letGo => {
        held = true;
        refresh(ok => {
          const release = () => new Promise(done => store(stored => { held = false; letGo(); done(stored); }));
          if (ok) { resolve(release); return; }
          held = false;
          letGo();
          resolve(null);
        });
      });
      if (!navigator.locks) { granted(); return; }
      const stop = new AbortController();
      const timer = setTimeout(() => stop.abort(), LOCK_WAIT_MS);
      navigator.locks.request(data, {mode: 'exclusive', signal: stop.signal}, () => {
        clearTimeout(timer);
        return granted();
      }).catch(() => resolve(null));
    });
  }
  // chrdata.tal (and the file from before a load) as IndexedDB holds them;
  // one it does not hold stays as this tab has it.
  function refresh(then) {
    const IDBFS = Module.FS.filesystems.IDBFS;
    IDBFS.getDB(dir, (err, db) => {
      if (err) return then(false);
      let files;
      try { files = db.transaction([IDBFS.DB_STORE_NAME], 'readonly').objectStore(IDBFS.DB_STORE_NAME); } catch (e) {
        return then(false);
      }
      let left = 2, ok = true;
      const fresh = path => IDBFS.loadRemoteEntry(files, path, (err, entry) => {
        if (err) ok = false;
        loading = true;
        if (entry) IDBFS.storeLocalEntry(path, entry, err => { if (err) ok = false; });
        loading = false;
        if (--left) return;
        $('download-old').hidden = !exists(before);
        then(ok);
      });
      fresh(data);
      fresh(before);
    });
  }
  function store(then) {
    Module.FS.syncfs(false, err => {
      if (err) status('The browser refused to store chrdata.tal: what was taught is lost on reload.');
      else Module.talmSaved = (Module.talmSaved || 0) + 1;
      then(!err);
    });
  }
  // A write to the folder outside the lock (none is expected) is stored too.
  const sync = () => take().then(release => release && release());
  window.talmTake = take;  // the coach's Remove
  // The program's save (machine/front/web.cpp): the lock, then the save, then
  // the store and the lock let go.
  let saving = null;
  const lockForSave = () => take().then(release => { saving = release; return !!release; });
  const unlockAfterSave = () => {
    const release = saving;
    saving = null;
    if (release) release();
  };

  function mount() {
    const FS = Module.FS;
    for (const [k, v] of new URLSearchParams(location.search))
      if (settings.includes(k)) Module.ENV[k] = v;
    FS.mkdir(dir);
    FS.mount(FS.filesystems.IDBFS, {}, dir);
    const close = FS.close;
    FS.close = stream => {
      const wrote = (stream.flags & 3) !== 0;  // O_WRONLY or O_RDWR
      const path = stream.path;
      const r = close(stream);
      // The program saved (its new file is written beside the old one, then
      // renamed over it): the file from before a load is no longer offered.
      if (wrote && !loading && path && path.startsWith(data)) forgetBefore();
      // Writes under the lock are stored as it is let go, after the rename.
      if (wrote && !loading && !held && path && path.startsWith(dir + '/')) setTimeout(sync, 0);
      return r;
    };
    Module.addRunDependency('storage');
    let done = false;
    const ready = ok => {
      if (done) return;
      done = true;
      storage = ok;
      Module.talmStorage = ok;
      if (!ok) {
        standing = 'This browser refuses storage (private mode?): Talm runs, but what you teach is not kept.';
        status('');
      }
      Module.removeRunDependency('storage');
      // A file was just loaded: how well it reads, beside the program.
      if (sessionStorage.getItem('talmLoaded')) {
        sessionStorage.removeItem('talmLoaded');
        if (window.talmCoach) talmCoach.show();
      }
    };
    setTimeout(() => ready(false), 5000);  // a storage that never answers
    // Bringing the folder back from IndexedDB writes its files too.
    loading = true;
    try {
      FS.syncfs(true, err => {
        loading = false;
        $('download-old').hidden = !exists(before);
        ready(!err);
      });
    } catch (e) { loading = false; ready(false); }
  }

  function ended(what) {
    $('view').hidden = true;
    $('hint').hidden = true;
    $('ask').hidden = true;
    status(what);
    $('again').hidden = false;
    $('again').focus();
    Module.talmEnded = true;
    if (window.talmCoach) talmCoach.show();
  }

  window.Module = {
    thisProgram: dir + '/' + machine,  // the data file lives beside the program
    preRun: [mount],
    print: print,
    stderr: put,
    talmLock: lockForSave,
    talmUnlock: unlockAfterSave,
    talmShown: (w, h, scale) => {
      hint();
      $('hint').hidden = false;
      talmView.shown(w, h, scale);
      $('screen').focus();
    },
    talmDrawn: image => talmView.drawn(image),
    onExit: status => ended(status ? 'The program ended with status ' + status + '.' : ''),
    onAbort: what => ended('The machine stopped: ' + what),
  };

  // The mouse hint stands only while the program runs.
  const screen = $('screen');
  const seamless = new URLSearchParams(location.search).get('TALM_MOUSE_CAPTURE') === 'seamless';
  const hint = () => {
    $('hint').textContent = seamless ? 'The pointer follows your mouse.'
      : document.pointerLockElement === screen ? 'Escape or a middle click gives the mouse back.'
      : 'Click the screen to take the mouse.';
  };
  document.addEventListener('pointerlockchange', hint);
  // Whether a button or a key has reached the program in this run: until
  // then, nothing taught in it would be lost if it started again.
  screen.addEventListener('mousedown', () => { Module.talmPressed = true; });
  screen.addEventListener('keydown', () => { Module.talmPressed = true; });

  const exists = path => { try { Module.FS.stat(path); return true; } catch (e) { return false; } };
  function forgetBefore() {
    if (!exists(before)) return;
    loading = true;
    try { Module.FS.unlink(before); } catch (e) {}
    loading = false;
    $('download-old').hidden = true;
  }

  function offer(path, what) {
    let bytes;
    try { bytes = Module.FS.readFile(path); } catch (e) {
      status(what);
      return;
    }
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
    a.download = 'chrdata.tal';
    a.click();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  }
  $('download').onclick = () => { status(''); offer(data, 'Nothing is saved yet: "Exit" writes chrdata.tal.'); };
  $('download-old').onclick = () => { status(''); offer(before, 'The file from before the load is gone.'); };

  // A loaded file is read as the engine reads it: one with no entry is
  // refused, nothing changed; otherwise its entries are added after what the
  // page holds (as many as the table takes) or replace it, as the person
  // chooses, and the program starts again with the result. The file held
  // before stays on offer until the next save.
  const incoming = dir + '/chrdata.loaded';
  // The engine's reader is called directly: the program may be waiting.
  const paths = (...p) => p.forEach((path, i) => Module.stringToUTF8(path, Module._talm_path(i), 1024));
  const entriesIn = path => { paths(path); return Module._talm_entries(); };
  let loadName = '';
  $('load').onchange = async e => {
    const f = e.target.files[0];
    e.target.value = '';
    if (!f) return;
    status('');
    $('loadask').hidden = true;
    if (!storage) {
      status('This browser refuses storage, so a loaded file cannot be kept for the next start.');
      return;
    }
    if (f.size > 16 << 20) {
      status(f.name + ' is ' + f.size + ' bytes: too large for a data file, not loaded.');
      return;
    }
    const bytes = new Uint8Array(await f.arrayBuffer());
    const tmp = '/tmp/chrdata.loaded';
    Module.FS.writeFile(tmp, bytes);
    const n = entriesIn(tmp);
    if (n <= 0) {
      Module.FS.unlink(tmp);
      status(f.name + ' holds no entry the engine reads: not loaded, nothing changed.');
      return;
    }
    loadName = f.name;
    const held = exists(data) ? entriesIn(data) : 0;
    $('loadwhat').textContent = f.name + ' holds ' + n + (n === 1 ? ' entry' : ' entries') +
      '. Add ' + (n === 1 ? 'it' : 'them') + ' to the ' + held + ' here, or replace them?';
    $('loadask').hidden = false;
    $('add').focus();
  };
  async function load(add) {
    $('loadask').hidden = true;
    status('');
    const tmp = '/tmp/chrdata.loaded';
    const FS = Module.FS;
    const release = await take();
    if (!release) {
      try { FS.unlink(tmp); } catch (e) {}
      status('Another tab held chrdata.tal for 10 seconds: ' + loadName + ' is not loaded, nothing changed.');
      return;
    }
    loading = true;
    let left = 0;
    try {
      if (add) {
        paths(data, tmp, incoming);
        left = Module._talm_add();
      } else {
        FS.writeFile(incoming, FS.readFile(tmp));
      }
      if (left >= 0) {
        if (exists(data)) FS.writeFile(before, FS.readFile(data));
        FS.rename(incoming, data);
      }
    } catch (e) {
      left = -1;
    } finally {
      loading = false;
      try { FS.unlink(tmp); } catch (e) {}
    }
    if (left < 0) {
      try { FS.unlink(incoming); } catch (e) {}
      await release();
      status('The files could not be put together: nothing changed.');
      return;
    }
    if (left > 0) sessionStorage.setItem('talmLeftOut', left + ' of the entries of ' + loadName +
      ' left out: the table holds 1024.');
    sessionStorage.setItem('talmLoaded', '1');  // the coach then shows how well it reads
    if (await release()) location.reload();  // the program starts again with the result
  }
  $('add').onclick = () => load(true);
  $('replace').onclick = () => load(false);
  $('keep').onclick = () => {
    $('loadask').hidden = true;
    status('');
    try { Module.FS.unlink('/tmp/chrdata.loaded'); } catch (e) {}
  };
  const said = sessionStorage.getItem('talmLeftOut');
  if (said) {
    sessionStorage.removeItem('talmLeftOut');
    status(said);
  }

  // Ctrl-C asks first: only "Break" breaks the run, "Go on" leaves it as it was.
  Module.talmAskBreak = () => {
    $('ask').hidden = false;
    $('goon').focus();
  };
  const answered = () => { $('ask').hidden = true; $('screen').focus(); };
  $('break').onclick = () => { answered(); Module._talm_break(); };
  $('goon').onclick = answered;

  $('again').onclick = () => location.reload();

  const s = document.createElement('script');
  s.src = talmBuild(machine);
  s.onerror = () => status(s.src.replace(/.*\//, '') + ' is missing: this machine is not built.');
  document.body.appendChild(s);
})();
