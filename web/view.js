// The view of the machine's picture (#screen, whose backing store is the
// picture itself) inside #view: the whole screen at the largest factor that
// fits, or zoomed in up to MAX CSS pixels a machine pixel and panned. Two
// fingers that move zoom and pan; two that touch and lift without moving are
// both buttons; one finger (or a pen) draws and presses where it touches, and
// the view stays still meanwhile. Ctrl and the wheel (a trackpad's pinch)
// zoom on a desktop, the wheel alone pans a zoomed view, and "Whole screen"
// (#whole) shows all of it again. Below one device pixel a machine pixel the
// picture is shown smoothed (#small, an average of the pixels each device
// pixel covers), so that no one-pixel line drops out. Only the view changes:
// what the machine draws is the same at every zoom.
'use strict';
window.talmView = (function () {
  const $ = id => document.getElementById(id);
  const screen = $('screen'), view = $('view'), small = $('small');
  const MAX = 4;
  // The page's small screens (as talm.css names them): ocr98's boards lie
  // in the top-left 640 by 480 of its screen, and that is the first view.
  const narrow = matchMedia('(max-width: 700px), (max-height: 500px)');
  const BOARDS = [640, 480];
  let w = 0, h = 0, asked = 0;  // the picture, and TALM_SCALE
  let fitZ = 1, vw = 0, vh = 0;  // the whole screen's zoom, the view's size
  let z = 1, ox = 0, oy = 0;  // the zoom, the picture's top left in the view
  let whole = true, first = true;
  let shift = [0, 0];  // the view's own move onto whole device pixels (align)

  // A style written only when it changes: an idle page changes nothing.
  const put = (el, name, value) => { if (el.style[name] !== value) el.style[name] = value; };
  const px = v => Math.round(v * 1000) / 1000 + 'px';
  const zmax = () => Math.max(MAX, fitZ);

  // The room below what stands above the view; measured without the
  // picture, which lies inside the view and widens nothing.
  function fit() {
    if (!w) return;
    const top = view.getBoundingClientRect().top + scrollY - shift[1];
    const roomW = Math.max(document.documentElement.clientWidth - 8, 1);
    const roomH = Math.max(innerHeight - top - 4, 1);
    const room = Math.min(roomW / w, roomH / h);
    fitZ = asked && asked <= room ? asked : room >= 1 ? Math.floor(room) : room;
    // Where the whole screen fits at a CSS pixel a pixel or more, the view
    // is its size (what stands beside it keeps its place); on a smaller
    // screen all the room is the view, to zoom into.
    if (fitZ >= 1) { vw = w * fitZ; vh = h * fitZ; } else { vw = roomW; vh = roomH; }
    put(view, 'width', px(vw));
    put(view, 'height', px(vh));
    if (first && narrow.matches && document.body.dataset.machine === 'ocr98') {
      z = Math.min(vw / BOARDS[0], vh / BOARDS[1]);
      ox = oy = 0;
      whole = false;
    } else if (whole) {
      z = fitZ;
    }
    first = false;
    align();
    place();
  }

  // The view's edges on whole device pixels, wherever the layout puts it
  // (centred, it may lie half a pixel off), so that a pixel of the picture
  // is never spread over two device pixels. A transform moves nothing else.
  function align() {
    const dpr = devicePixelRatio || 1, r = view.getBoundingClientRect();
    const x = r.left + scrollX - shift[0], y = r.top + scrollY - shift[1];
    shift = [Math.round(x * dpr) / dpr - x, Math.round(y * dpr) / dpr - y];
    put(view, 'transform', shift[0] || shift[1] ? `translate(${px(shift[0])}, ${px(shift[1])})` : '');
  }

  // Keeps the zoom in its bounds and the view on the picture: an edge of
  // the picture comes at most half the view (or half the picture, when
  // that is smaller) into it, so that the point under two fingers can stay
  // under them and the picture is never lost. The whole screen is centred
  // across, at the top.
  const within = (o, p, v) => {
    const slack = Math.min(p, v) / 2;
    return Math.min(Math.max(o, Math.min(v - p, 0) - slack), Math.max(v - p, 0) + slack);
  };
  function place() {
    z = Math.min(Math.max(z, fitZ), zmax());
    if (z - fitZ < 1e-6) { z = fitZ; whole = true; }
    const pw = w * z, ph = h * z, dpr = devicePixelRatio || 1;
    if (whole) { ox = (vw - pw) / 2; oy = 0; }
    ox = within(ox, pw, vw);
    oy = within(oy, ph, vh);
    // Whole device pixels, so that a pixel's edges stay sharp.
    ox = Math.round(ox * dpr) / dpr;
    oy = Math.round(oy * dpr) / dpr;
    for (const el of [screen, small]) {
      put(el, 'width', px(pw));
      put(el, 'height', px(ph));
      put(el, 'left', px(ox));
      put(el, 'top', px(oy));
    }
    const smooth = z * dpr < 1;
    if (small.hidden === smooth) small.hidden = !smooth;
    put(screen, 'opacity', smooth ? '0' : '');
    if (smooth) shrink();
    if (window.Module) Module.talmFit = z;
  }

  // #small at one canvas pixel a device pixel: each the average of the
  // picture's pixels under it, each weighed by how much of it they cover.
  let shrunk = null;  // [width, height, generation] drawn last
  let drawn = 0;
  function shrink(image) {
    const dpr = devicePixelRatio || 1;
    const dw = Math.max(1, Math.round(w * z * dpr)), dh = Math.max(1, Math.round(h * z * dpr));
    if (!image && shrunk && shrunk[0] === dw && shrunk[1] === dh && shrunk[2] === drawn) return;
    const src = image ? image.data : screen.getContext('2d').getImageData(0, 0, w, h).data;
    const across = spans(w, dw), down = spans(h, dh);
    const rows = new Float32Array(dw * h * 3);
    for (let y = 0; y < h; ++y) {
      for (let x = 0; x < w; ++x) {
        const s = 4 * (y * w + x), [d, a] = across[x];
        const t = 3 * (y * dw + d);
        rows[t] += src[s] * a; rows[t + 1] += src[s + 1] * a; rows[t + 2] += src[s + 2] * a;
        if (a < 1) {
          const b = 1 - a;
          rows[t + 3] += src[s] * b; rows[t + 4] += src[s + 1] * b; rows[t + 5] += src[s + 2] * b;
        }
      }
    }
    const out = new ImageData(dw, dh), o = out.data;
    const sum = new Float32Array(dw * dh * 3);
    for (let y = 0; y < h; ++y) {
      const [d, a] = down[y];
      for (let x = 0; x < dw * 3; ++x) {
        const v = rows[y * dw * 3 + x];
        sum[d * dw * 3 + x] += v * a;
        if (a < 1) sum[(d + 1) * dw * 3 + x] += v * (1 - a);
      }
    }
    // Each device pixel is covered w/dw by h/dh picture pixels.
    const k = (dw / w) * (dh / h);
    for (let i = 0, j = 0; i < sum.length; i += 3, j += 4) {
      o[j] = sum[i] * k; o[j + 1] = sum[i + 1] * k; o[j + 2] = sum[i + 2] * k; o[j + 3] = 255;
    }
    if (small.width !== dw) small.width = dw;
    if (small.height !== dh) small.height = dh;
    small.getContext('2d', {alpha: false}).putImageData(out, 0, 0);
    shrunk = [dw, dh, drawn];
  }
  // For each of n source pixels shrunk to m < n: the first target pixel it
  // falls in, and the share of it that falls there (the rest in the next).
  function spans(n, m) {
    const r = [], s = m / n;
    for (let i = 0; i < n; ++i) {
      const a = i * s, d = Math.floor(a + 1e-9), end = (i + 1) * s;
      r.push(end <= d + 1 + 1e-9 || d + 1 >= m ? [Math.min(d, m - 1), 1] : [d, (d + 1 - a) / s]);
    }
    return r;
  }

  // A zoom to `nz` keeping the picture's point under (cx, cy) of the view
  // where it is.
  function zoomAt(cx, cy, nz, from) {
    const f = from || {z: z, ox: ox, oy: oy, cx: cx, cy: cy};
    nz = Math.min(Math.max(nz, fitZ), zmax());
    const qx = (f.cx - f.ox) / f.z, qy = (f.cy - f.oy) / f.z;
    z = nz;
    ox = cx - qx * nz;
    oy = cy - qy * nz;
    whole = false;
    place();
  }
  const inView = (cx, cy) => { const r = view.getBoundingClientRect(); return [cx - r.left, cy - r.top]; };

  // The machine pixel at client point (cx, cy), as the view shows it.
  function pixelAt(cx, cy) {
    const r = screen.getBoundingClientRect();
    return [Math.floor((cx - r.left) * w / r.width), Math.floor((cy - r.top) * h / r.height)];
  }
  const inside = p => p[0] >= 0 && p[1] >= 0 && p[0] < w && p[1] < h;
  const contact = (p, buttons) => {
    if (buttons) Module.talmPressed = true;
    if (window.Module && Module._talm_contact) Module._talm_contact(p[0], p[1], buttons);
  };

  // Fingers and pens (Pointer Events; the mouse is the machine's own).
  // mode: 'wait' a first finger, waiting a moment for a second one; 'draw'
  // it holds the left button; 'two' two fingers not moved yet; 'pinch' they
  // zoom and pan; 'pen'; 'spent' a gesture is over, nothing more until all
  // are up; 'out' a first finger beside the picture.
  const contacts = new Map();  // pointerId: {x, y, sx, sy} client points, now and at the start
  let mode = 'idle', primary = null, downAt = null, timer = null, pen = 0, pinch = null;
  const TOGETHER_MS = 100, SLOP = 10;
  const moved = c => Math.hypot(c.x - c.sx, c.y - c.sy) > SLOP;
  const now = () => pixelAt(contacts.get(primary).x, contacts.get(primary).y);
  function startDrawing() {
    clearTimeout(timer);
    timer = null;
    mode = 'draw';
    contact(downAt, 1);
    const p = now();
    if (p[0] !== downAt[0] || p[1] !== downAt[1]) contact(p, 1);
  }
  function twoFingers() {
    const [a, b] = contacts.values();
    const [mx, my] = inView((a.x + b.x) / 2, (a.y + b.y) / 2);
    return {mx: mx, my: my, d: Math.hypot(a.x - b.x, a.y - b.y)};
  }

  view.addEventListener('pointerdown', e => {
    if (e.pointerType === 'mouse') return;
    e.preventDefault();  // no mouse events after it, no pointer lock
    screen.focus();
    try { view.setPointerCapture(e.pointerId); } catch (err) {}
    contacts.set(e.pointerId, {x: e.clientX, y: e.clientY, sx: e.clientX, sy: e.clientY});
    if (contacts.size === 1) {
      primary = e.pointerId;
      downAt = pixelAt(e.clientX, e.clientY);
      if (!inside(downAt)) {
        mode = 'out';  // beside the picture: nothing pressed, a finger may yet pinch
      } else if (e.pointerType === 'pen') {
        // The barrel button or the eraser end: the right button (the rubber).
        pen = e.buttons & (2 | 32) ? 2 : 1;
        mode = 'pen';
        contact(downAt, pen);
      } else {
        mode = 'wait';
        timer = setTimeout(startDrawing, TOGETHER_MS);
      }
    } else if (contacts.size === 2 && ['wait', 'draw', 'out'].includes(mode)) {
      clearTimeout(timer);
      timer = null;
      if (mode === 'draw') contact(now(), 0);  // the stroke ends where it is
      for (const c of contacts.values()) { c.sx = c.x; c.sy = c.y; }
      mode = mode === 'draw' ? 'spent' : 'two';
    }
  });
  view.addEventListener('pointermove', e => {
    const c = contacts.get(e.pointerId);
    if (e.pointerType === 'mouse' || !c) return;
    e.preventDefault();
    c.x = e.clientX;
    c.y = e.clientY;
    if (e.pointerId === primary && mode === 'pen') contact(now(), pen);
    else if (e.pointerId === primary && mode === 'wait' && moved(c)) startDrawing();
    else if (e.pointerId === primary && mode === 'draw') contact(now(), 1);
    else if (mode === 'two' && [...contacts.values()].some(moved)) {
      const [a, b] = contacts.values();
      const [mx, my] = inView((a.sx + b.sx) / 2, (a.sy + b.sy) / 2);
      pinch = {z: z, ox: ox, oy: oy, cx: mx, cy: my, d: Math.max(Math.hypot(a.sx - b.sx, a.sy - b.sy), 1)};
      mode = 'pinch';
    }
    if (mode === 'pinch') {
      const t = twoFingers();
      zoomAt(t.mx, t.my, pinch.z * t.d / pinch.d, pinch);
    }
  });
  const lifted = e => {
    const c = contacts.get(e.pointerId);
    if (e.pointerType === 'mouse' || !c) return;
    e.preventDefault();
    c.x = e.clientX;
    c.y = e.clientY;
    const cancelled = e.type === 'pointercancel';
    if (mode === 'wait') {
      clearTimeout(timer);
      timer = null;
      if (!cancelled) { contact(downAt, 1); contact(now(), 0); }  // a tap
    } else if ((mode === 'draw' || mode === 'pen') && e.pointerId === primary) {
      contact(now(), 0);
    } else if (mode === 'two' && !cancelled) {
      contact(downAt, 3);  // two fingers still: both buttons, where the first came down
      contact(downAt, 0);
    }
    contacts.delete(e.pointerId);
    if (e.pointerId === primary) primary = null;
    mode = contacts.size ? 'spent' : 'idle';
    pen = 0;
  };
  view.addEventListener('pointerup', lifted);
  view.addEventListener('pointercancel', lifted);
  view.addEventListener('contextmenu', e => e.preventDefault());

  view.addEventListener('wheel', e => {
    if (!w) return;
    const unit = e.deltaMode === 1 ? 16 : e.deltaMode === 2 ? vh : 1;
    const [cx, cy] = inView(e.clientX, e.clientY);
    if (e.ctrlKey) {
      e.preventDefault();  // not the browser's zoom of the whole page
      zoomAt(cx, cy, z * Math.exp(-e.deltaY * unit / 300));
    } else if (!whole) {
      e.preventDefault();
      ox -= e.deltaX * unit;
      oy -= e.deltaY * unit;
      place();
    }
  }, {passive: false});

  $('whole').onclick = () => {
    whole = true;
    z = fitZ;
    place();
    screen.focus();
  };

  // Once more at the next frame: a turned screen may report its new size
  // only after the event.
  const refit = () => { fit(); requestAnimationFrame(fit); };
  addEventListener('resize', refit);
  addEventListener('orientationchange', refit);
  if (window.visualViewport) visualViewport.addEventListener('resize', refit);
  // What appears above the view (a status line, a question) moves it.
  new MutationObserver(fit).observe(document.body, {subtree: true, childList: true, attributes: true,
                                                     attributeFilter: ['hidden']});

  // For tests and scripts: where machine pixel (x, y)'s centre is shown now,
  // in client coordinates; and the machine's picture as it stands.
  window.talmClientOf = (x, y) => {
    const r = screen.getBoundingClientRect();
    return {x: r.left + (x + 0.5) * r.width / w, y: r.top + (y + 0.5) * r.height / h};
  };
  window.talmPicture = () => {
    const d = screen.getContext('2d').getImageData(0, 0, screen.width, screen.height);
    return {width: d.width, height: d.height, data: d.data};
  };

  return {
    // The machine opened its screen of w by h (scale: TALM_SCALE, or 0).
    shown(width, height, scale) {
      w = width;
      h = height;
      asked = scale;
      fit();
    },
    // It drew a new picture.
    drawn(image) {
      ++drawn;
      if (!small.hidden) shrink(image);
    },
  };
})();
