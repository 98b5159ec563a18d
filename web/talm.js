// The page around one machine (the body's data-machine names it): the data
// file's folder kept in IndexedDB, the buttons that move chrdata.tal to and
// from the desktop, the program's console output, and its end. The machine
// itself (MACHINE.js and .wasm) draws on #screen and reads the page's input.
'use strict';
(function () {
  const machine = document.body.dataset.machine;
  const dir = '/' + machine;
  const data = dir + '/chrdata.tal';
  const $ = id => document.getElementById(id);
  const status = text => { $('status').textContent = text; };
  // Machine settings the page's address may give (ocrat.html?TALM_MOUSE=nec);
  // none of them names a file.
  const settings = ['TALM_MOUSE', 'TALM_MOUSE_CAPTURE', 'TALM_SCALE'];

  if (typeof WebAssembly !== 'object') {
    status('This browser has no WebAssembly, which Talm needs: it cannot run here.');
    return;
  }

  let storage = false;
  let syncing = false, syncAgain = false, reloadAfterSync = false;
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

  // IndexedDB gets the folder after every file written there is closed.
  function sync() {
    if (!storage) return;
    if (syncing) { syncAgain = true; return; }
    syncing = true;
    Module.FS.syncfs(false, err => {
      syncing = false;
      if (err) status('The browser refused to store chrdata.tal: what was taught is lost on reload.');
      else Module.talmSaved = (Module.talmSaved || 0) + 1;
      if (syncAgain) { syncAgain = false; sync(); } else if (reloadAfterSync && !err) location.reload();
    });
  }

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
      // Once the program's step is done: a save writes a new file beside the
      // old one and renames it over it only after this close.
      if (wrote && path && path.startsWith(dir + '/')) setTimeout(sync, 0);
      return r;
    };
    Module.addRunDependency('storage');
    let done = false;
    const ready = ok => {
      if (done) return;
      done = true;
      storage = ok;
      Module.talmStorage = ok;
      if (!ok) status('This browser refuses storage (private mode?): Talm runs, but what you teach is not kept.');
      Module.removeRunDependency('storage');
      // A file was just loaded: how well it reads, beside the program.
      if (sessionStorage.getItem('talmLoaded')) {
        sessionStorage.removeItem('talmLoaded');
        if (window.talmCoach) talmCoach.show();
      }
    };
    setTimeout(() => ready(false), 5000);  // a storage that never answers
    try { FS.syncfs(true, err => ready(!err)); } catch (e) { ready(false); }
  }

  function ended(what) {
    $('screen').style.display = 'none';
    if (what) status(what);
    $('again').hidden = false;
    $('again').focus();
    Module.talmEnded = true;
    if (window.talmCoach) talmCoach.show();
  }

  let size = null;
  function fit() {
    if (!size) return;
    const [w, h, set] = size;
    const c = $('screen');
    const room = Math.min((innerWidth - 16) / w, (innerHeight - c.offsetTop - 8) / h);
    const s = set || Math.max(1, Math.floor(room));
    c.style.width = w * s + 'px';
    c.style.height = h * s + 'px';
  }
  addEventListener('resize', fit);

  window.Module = {
    thisProgram: dir + '/' + machine,  // the data file lives beside the program
    preRun: [mount],
    print: print,
    stderr: put,
    talmShown: (w, h, scale) => { size = [w, h, scale]; fit(); $('screen').focus(); },
    onExit: status => ended(status ? 'The program ended with status ' + status + '.' : ''),
    onAbort: what => ended('The machine stopped: ' + what),
  };

  const screen = $('screen');
  if (new URLSearchParams(location.search).get('TALM_MOUSE_CAPTURE') === 'seamless')
    $('hint').textContent = 'The pointer follows your mouse.';
  screen.addEventListener('contextmenu', e => e.preventDefault());
  document.addEventListener('pointerlockchange', () => {
    if (!document.pointerLockElement && $('hint').textContent.startsWith('The pointer')) return;
    $('hint').textContent = document.pointerLockElement === screen
      ? 'Escape or a middle click gives the mouse back.'
      : 'Click the screen to take the mouse.';
  });

  $('download').onclick = () => {
    let bytes;
    try { bytes = Module.FS.readFile(data); } catch (e) {
      status('Nothing is saved yet: "Exit" writes chrdata.tal.');
      return;
    }
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
    a.download = 'chrdata.tal';
    a.click();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  };

  // A loaded file replaces the data file and the program starts again with it;
  // the engine reads whatever it holds as it reads any file.
  $('load').onchange = async e => {
    const f = e.target.files[0];
    if (!f) return;
    if (!storage) {
      status('This browser refuses storage, so a loaded file cannot be kept for the next start.');
      return;
    }
    if (f.size > 16 << 20) {
      status(f.name + ' is ' + f.size + ' bytes: too large for a data file, not loaded.');
      return;
    }
    const bytes = new Uint8Array(await f.arrayBuffer());
    reloadAfterSync = true;
    sessionStorage.setItem('talmLoaded', '1');
    Module.FS.writeFile(data, bytes);  // its close syncs, then the page starts again
  };

  $('again').onclick = () => location.reload();

  const s = document.createElement('script');
  s.src = machine + '.js';
  s.onerror = () => status(machine + '.js is missing: this machine is not built.');
  document.body.appendChild(s);
})();
