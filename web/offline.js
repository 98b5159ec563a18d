// Lets the browser keep the page for use without network (sw.js), where it
// can: a page opened from a file, or a browser without service workers,
// simply goes on without.
'use strict';
if ('serviceWorker' in navigator && location.protocol !== 'file:') {
  addEventListener('load', () => {
    navigator.serviceWorker.register('sw.js').catch(() => {});
  });
}
