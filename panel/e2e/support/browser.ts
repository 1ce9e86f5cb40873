import { chromium, type Browser, type LaunchOptions } from 'playwright-core';

/** Debian's chromium; browser tests never download a browser of their own. */
export const CHROMIUM_PATH = '/usr/bin/chromium';

export interface LaunchBrowserOptions {
  /**
   * Base64 SHA-256 digests of the public keys to trust in addition to the system's
   * (the local services' certificate); nothing else about certificate checking changes.
   */
  trustedSpki?: readonly string[];
  /** Extra chromium switches for one test. */
  args?: readonly string[];
  launch?: Omit<LaunchOptions, 'executablePath' | 'args'>;
}

export async function launchBrowser(options: LaunchBrowserOptions = {}): Promise<Browser> {
  const args = [
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    ...(options.trustedSpki?.length
      ? [`--ignore-certificate-errors-spki-list=${options.trustedSpki.join(',')}`]
      : []),
    ...(options.args ?? []),
  ];
  return chromium.launch({ headless: true, ...options.launch, executablePath: CHROMIUM_PATH, args });
}
