export { PageHeader, type PageHeaderProps } from './page-header';
export type { Crumb } from './breadcrumbs';
export {
  appearanceStore,
  useAppearance,
  usePageOption,
  APPEARANCE_KEY,
  type Appearance,
} from './appearance-store';
export { layouts, layoutInfo, type LayoutId } from './layouts';
export { appearancePanel } from './appearance-panel-store';
export { windowTitle } from './window-title';
export { preloadLayout } from './layout-loaders';
export { applyLayoutParam } from './layout-param';
export { Icon } from './icons';
