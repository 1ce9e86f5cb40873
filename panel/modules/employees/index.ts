export { default as routes } from './routes';
export { employeesOptions, useEmployees } from './api/employees';
export { TEACHER_JOB_ID, type Employee } from './api/types';
