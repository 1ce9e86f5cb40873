// Applies the stored theme before the first paint. Runs synchronously in <head>, before any
// style sheet, so a dark choice never flashes light. Keep in step with the theme provider.
(function () {
  var theme = 'system';
  try {
    theme = window.localStorage.getItem('kelvora.theme') || 'system';
  } catch (e) {
    theme = 'system';
  }
  var prefersDark = false;
  try {
    prefersDark = !!(window.matchMedia && window.matchMedia('(prefers-color-scheme: dark)').matches);
  } catch (e) {
    prefersDark = false;
  }
  var dark = theme === 'dark' || (theme !== 'light' && theme !== 'dark' && prefersDark);
  if (dark) document.documentElement.classList.add('dark');
  else document.documentElement.classList.remove('dark');
})();
