// Which build of the page's programs this browser runs: the one whose
// engine uses WebAssembly SIMD, or NAME-plain.js where the browser has none.
'use strict';
window.talmBuild = (function () {
  // A module whose one function splats a byte into sixteen lanes and counts
  // their bits: valid only where SIMD is.
  const SIMD = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0,
                               10, 10, 1, 8, 0, 65, 0, 253, 15, 253, 98, 11]);
  let simd = false;
  try {
    simd = WebAssembly.validate(SIMD);
  } catch (e) {
    simd = false;
  }
  return name => name + (simd ? '' : '-plain') + '.js';
})();
