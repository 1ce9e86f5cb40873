export { getHelpVideoSettings, getSettings } from './settings';
export {
  DESKTOP_PLATFORM,
  SettingsError,
  formatSettingsError,
  validateSettings,
  type AppEnv,
  type DemoAccount,
  type FeatureFlags,
  type HelpVideoSettings,
  type PushSettings,
  type RawSettings,
  type RouterMode,
  type Settings,
  type SettingsIssue,
  type SupportChatSettings,
} from './validate-settings';
