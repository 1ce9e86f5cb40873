// Marks of the panel's start, logged with the wall clock in milliseconds: the
// document starts, the start screen is parsed, the entry has run
// (DOMContentLoaded waits for module scripts), the application root replaces
// the start screen, and the sign-in form's first field exists.
(() => {
  const mark = (name) => console.log('KELVORA-MARK ' + name + ' ' + (performance.timeOrigin + performance.now()).toFixed(1));
  mark('document');
  document.addEventListener('DOMContentLoaded', () => mark('entry-run'));
  const wanted = [
    ['start-screen', '#app-splash'],
    ['root-drawn', '#root > :not(#app-splash)'],
    ['form-field', 'input'],
  ];
  const seen = new Set();
  const check = () => {
    for (const [name, selector] of wanted) {
      if (!seen.has(name) && document.querySelector(selector)) {
        seen.add(name);
        mark(name);
      }
    }
  };
  new MutationObserver(check).observe(document, { subtree: true, childList: true });
})();
