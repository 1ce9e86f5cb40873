// The signed-in frame's own chunk: menu, header, search, tour and appearance panel stay out of the sign-in start.
export { ShellFrame } from './shell-frame';
export { LayoutFrame } from './layout-frame';
export { FullscreenFrame } from './fullscreen-frame';
export { PageHeader } from './page-header';
