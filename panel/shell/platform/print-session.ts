export const PRINT_ROOT_ID = 'kelvora-print-root';
export const PRINT_STYLE_ID = 'kelvora-print-style';
const SAFETY_TIMEOUT_MS = 60000;

const BASE_PRINT_STYLE = `#${PRINT_ROOT_ID} { display: none; }
@media print {
  html, body { display: block !important; height: auto !important; overflow: visible !important; background: #fff !important; }
  body > *:not(#${PRINT_ROOT_ID}) { display: none !important; }
  #${PRINT_ROOT_ID} { display: block !important; }
}`;

export interface PrintSession {
  root: HTMLElement;
  /** Prints and ends the session after printing (or after a safety timeout). */
  print(): void;
  end(): void;
}

let open: PrintSession | null = null;

/**
 * Prints inside the page itself: everything but the print root is hidden while printing,
 * because the desktop webview prints the page it shows, not a frame.
 */
export function startPrintSession(
  options: { documentTitle?: string; pageStyle?: string } = {},
): PrintSession {
  open?.end();

  const style = document.createElement('style');
  style.id = PRINT_STYLE_ID;
  style.textContent = options.pageStyle ? `${BASE_PRINT_STYLE}\n${options.pageStyle}` : BASE_PRINT_STYLE;
  document.head.appendChild(style);

  const root = document.createElement('div');
  root.id = PRINT_ROOT_ID;
  document.body.appendChild(root);

  const previousTitle = document.title;
  const setTitle = options.documentTitle;
  if (setTitle) document.title = setTitle;

  let ended = false;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const onAfterPrint = () => session.end();

  const session: PrintSession = {
    root,
    end() {
      if (ended) return;
      ended = true;
      window.removeEventListener('afterprint', onAfterPrint);
      if (timer !== undefined) clearTimeout(timer);
      root.remove();
      style.remove();
      if (setTitle && document.title === setTitle) document.title = previousTitle;
      if (open === session) open = null;
    },
    print() {
      window.addEventListener('afterprint', onAfterPrint, { once: true });
      timer = setTimeout(() => session.end(), SAFETY_TIMEOUT_MS);
      try {
        window.print();
      } catch (error) {
        session.end();
        throw error;
      }
    },
  };
  open = session;
  return session;
}
