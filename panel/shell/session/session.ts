import { platform } from '../platform';
import { createSessionStore } from './session-store';

/** The application's session. */
export const session = createSessionStore(platform.storage);
