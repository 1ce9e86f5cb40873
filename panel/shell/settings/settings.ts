import {
  validateSettings,
  type HelpVideoSettings,
  type RawSettings,
  type Settings,
  type ValidatedSettings,
} from './validate-settings';

let validated: ValidatedSettings | null = null;

function buildSettings(): RawSettings {
  return import.meta.env as unknown as RawSettings;
}

function load(): ValidatedSettings {
  if (!validated) {
    // A failure is not cached: "Tekrar Dene" validates again (and fails again until the build is fixed).
    validated = validateSettings(buildSettings(), { production: import.meta.env.PROD });
    for (const warning of validated.warnings) console.warn(warning);
  }
  return validated;
}

/** The validated build settings; throws `SettingsError` when the build's settings are invalid. */
export function getSettings(): Settings {
  return load().settings;
}

/** Whether help videos are shown, and under which address (read by the help-video pages). */
export function getHelpVideoSettings(): HelpVideoSettings {
  return load().helpVideos;
}
