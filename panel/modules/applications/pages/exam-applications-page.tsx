import { ExamApplicationsPage } from './exam-list-pages';

export default ExamApplicationsPage;
