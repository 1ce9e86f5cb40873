import { OtherApplicationsPage } from './exam-list-pages';

export default OtherApplicationsPage;
