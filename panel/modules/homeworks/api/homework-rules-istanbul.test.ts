process.env.TZ = 'Europe/Istanbul';
import { describeHomeworkRulesIn } from './homework-rules.suite';

describeHomeworkRulesIn('Europe/Istanbul');
