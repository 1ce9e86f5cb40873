import { getSettings } from '@shell/settings';

/** The title of the latest release, shown after "Sürüm Notları". */
export function latestReleaseTitle(): string {
  return getSettings().version;
}
