// The teaching coach beside the machine: after the program ends and after a
// file is loaded, talm check on the stored chrdata.tal (the same code as the
// command, built as the module talmcheck.js), with a "Remove" button for
// each of the first suspects.
'use strict';
window.talmCoach = (function () {
  const machine = document.body.dataset.machine;
  const data = '/' + machine + '/chrdata.tal';
  const copy = '/chrdata.tal';  // in the check's own files
  const $ = id => document.getElementById(id);
  let checker = null;
  let lines = [];
  let checked = null;  // the bytes the check shown was made of

  function load() {
    if (!checker) checker = new Promise((resolve, reject) => {
      const s = document.createElement('script');
      s.src = talmBuild('talmcheck');
      s.onload = () => TalmCheck({print: l => lines.push(l), printErr: l => lines.push(l)}).then(resolve, reject);
      s.onerror = () => reject(new Error(s.src.replace(/.*\//, '') + ' is missing: the check is not built.'));
      document.body.appendChild(s);
    });
    return checker;
  }

  // One command on the copy: its status and the lines it printed.
  function run(m, command, arg) {
    lines = [];
    const status = m.ccall(command, 'number', ['string', 'number'], [copy, arg]);
    return {status: status, lines: lines.slice()};
  }

  const el = (tag, text, cls) => {
    const e = document.createElement(tag);
    if (text !== undefined) e.textContent = text;
    if (cls) e.className = cls;
    return e;
  };

  function section(title, items) {
    const panel = $('coach');
    panel.appendChild(el('h3', title));
    const ul = el('ul');
    for (const i of items) ul.appendChild(i);
    if (!items.length) ul.appendChild(el('li', 'none', 'none'));
    panel.appendChild(ul);
    return ul;
  }

  function say(text) {
    const panel = $('coach');
    panel.replaceChildren(el('h2', 'How your characters read'), el('p', text, 'estimate'));
    panel.hidden = false;
  }

  function render(report, text) {
    const panel = $('coach');
    panel.replaceChildren(el('h2', 'How your characters read'));
    // The estimate and the characters alone, as the command words them.
    panel.appendChild(el('p', text[0], 'estimate'));
    panel.appendChild(el('p', text[1], 'single'));
    const chars = Object.entries(report.characters).map(([c, t]) => {
      const li = el('li', c + ' ' + t.entries);
      li.dataset.char = c;
      li.title = t.entries + (t.entries === 1 ? ' entry, ' : ' entries, ') + t.correct + ' read right';
      return li;
    });
    section('Entries of each character', chars).className = 'chars';
    section('Confused most', report.confusions.slice(0, 3).map(c =>
      el('li', 'taught ' + c.taught + ', read as ' + c.read + ': ' + c.count + (c.count === 1 ? ' time' : ' times'))));
    section('Suspects', report.suspects.slice(0, 5).map(s => {
      const li = el('li', 'entry ' + s.entry + ', taught as ' + s.char + ', reads as ' + s.nearest_char +
                   ' (entry ' + s.nearest + ' at ' + s.distance + '); ' +
                   (s.own === null ? 'no other ' + s.char : 'its nearest ' + s.char + ': entry ' + s.own + ' at ' + s.own_distance) + ' ');
      li.dataset.entry = s.entry;
      const b = el('button', 'Remove');
      b.type = 'button';
      b.onclick = () => remove(s.entry);
      li.appendChild(b);
      return li;
    }));
    const at = text.indexOf('Advice:');
    section('Advice', text.slice(at + 1).map(l => el('li', l.trim()))).className = 'advice';
    panel.hidden = false;
  }

  async function show() {
    let bytes;
    try { bytes = window.Module.FS.readFile(data); } catch (e) {
      say('Nothing is taught yet: "Regist", then "Ok" teaches a character, "Exit" saves it.');
      return;
    }
    let m;
    try { m = await load(); } catch (e) { say(e.message); return; }
    m.FS.writeFile(copy, bytes);
    checked = bytes;
    const json = run(m, 'talm_check', 1);
    if (json.status) { say(json.lines.join(' ').replace(/^talm: \/chrdata\.tal: /, 'chrdata.tal: ')); return; }
    render(JSON.parse(json.lines.join('\n')), run(m, 'talm_check', 0).lines);
    window.Module.talmChecked = (window.Module.talmChecked || 0) + 1;
  }

  // The entry goes from the stored file whole or not at all: the new file is
  // written beside it and renamed over it, under the page's lock, then stored
  // as every save is. Numbers change once an entry is gone: one removal at a
  // time, the buttons of the check it was chosen from are gone before the
  // next, and a file that another tab changed since the check is checked
  // again instead, so that no other entry goes.
  let busy = false;
  const same = (a, b) => a && b && a.length === b.length && a.every((v, i) => v === b[i]);
  async function remove(entry) {
    if (busy) return;
    busy = true;
    for (const b of $('coach').querySelectorAll('button')) b.disabled = true;
    let release = null, note = '';
    try {
      const m = await load();
      release = await window.talmTake();
      if (!release) { say('Another tab held chrdata.tal for 10 seconds: entry ' + entry + ' is not removed.'); return; }
      const FS = window.Module.FS;
      const bytes = FS.readFile(data);
      if (same(bytes, checked)) {
        m.FS.writeFile(copy, bytes);
        const r = run(m, 'talm_remove', entry);
        if (r.status) { say(r.lines.join(' ')); return; }
        FS.writeFile(data + '.new', m.FS.readFile(copy));
        FS.rename(data + '.new', data);
      } else {
        note = 'chrdata.tal was changed in another tab: entry ' + entry + ' is not removed; here is its check again.';
      }
      const stored = await release();
      release = null;
      // The program running beside the panel read the file as it started.
      // Started again on the file as it is now, as after a Load, when nothing
      // that reached it in this run could have been taught; else it reads
      // with the entry until its next start, and its own save (which adds
      // to the file as it is then) keeps the entry removed.
      const running = window.Module.talmFrames > 0 && !window.Module.talmEnded;
      if (!note && running && stored && !window.Module.talmPressed) {
        sessionStorage.setItem('talmLoaded', '1');  // its check again beside it
        location.reload();
        return;
      }
      await show();
      if (!note && running)
        note = 'Entry ' + entry + ' is removed from chrdata.tal; the program running beside this panel reads ' +
               'with it until it starts again, and its own save keeps it removed.';
      if (note) $('coach').insertBefore(el('p', note, 'note'), $('coach').children[1]);
    } catch (e) {
      say('The entry could not be removed: ' + e.message);
    } finally {
      if (release) await release();
      busy = false;
    }
  }

  return {show: show};
})();
