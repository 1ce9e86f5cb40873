process.env.TZ = 'America/New_York';
import { describeHomeworkRulesIn } from './homework-rules.suite';

describeHomeworkRulesIn('America/New_York');
