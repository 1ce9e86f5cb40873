// Applies the stored theme before the first paint.
(function () {
  var theme = 'system';
  try { theme = localStorage.getItem('kelvora.theme') || 'system'; } catch (e) { theme = 'system'; }
  var dark = theme === 'dark' || (theme === 'system' && window.matchMedia('(prefers-color-scheme: dark)').matches);
  document.documentElement.classList.toggle('dark', dark);
})();
