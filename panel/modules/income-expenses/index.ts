export { default as routes } from './routes';
export { turkishDateTime, turkishToday } from './api/turkish-time';
