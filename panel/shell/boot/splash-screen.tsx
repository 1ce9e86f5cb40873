import { BRAND } from './brand';

/**
 * The start screen, drawn by React while the session is being restored. It repeats the
 * static markup of index.html (same ids, classes, logos and text; styled by /splash.css),
 * so the switch from the static page to the application shows no flicker.
 */
export function SplashScreen() {
  return (
    <div id="app-splash" data-testid="app-splash" role="status" aria-live="polite" className="app-splash">
      <img className="app-splash-logo app-splash-logo-light" src={BRAND.logo} alt={BRAND.name} height={44} />
      <img
        className="app-splash-logo app-splash-logo-dark"
        src={BRAND.logoDark}
        alt={BRAND.name}
        height={44}
      />
      <div className="app-splash-bar">
        <div className="app-splash-bar-segment" />
      </div>
      <p className="app-splash-text">Yükleniyor ...</p>
    </div>
  );
}
