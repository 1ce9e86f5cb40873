export { parseDate, type DateInput } from './parse-date';
export { DAY_MS } from './calendar';
export {
  DATE_FORMATS,
  fileNameStamp,
  formatDate,
  formatDateAs,
  formatDateDash,
  formatDateLong,
  formatDateSlash,
  formatDateTime,
  formatDateTimeLong,
  formatDateTimeLongComma,
  formatDayMonth,
  formatMonthYear,
  formatPattern,
  formatTime,
  formatTimeSeconds,
  nowTime,
  toCalendarDate,
  toDateTimeInputValue,
  toServiceDateTime,
  toUtcInstant,
  today,
  type DateFormatName,
} from './format-date';
export {
  addDays,
  addMonths,
  daysBetween,
  endOfMonth,
  isAfter,
  isBefore,
  previousMonthRange,
  startOfMonth,
} from './date-arithmetic';
export { fromNow, relativePhrase } from './relative-time';
export {
  CURRENCY_SYMBOL,
  formatCompactMoney,
  formatFileSize,
  formatMoney,
  formatNumber,
  formatPercent,
  nonNegativeCount,
  toNumber,
  type MoneyFormatOptions,
  type NumberFormatOptions,
} from './numbers';
export { formatMoneyInput, moneyInputText, MONEY_INPUT_SUFFIX, parseMoneyInput } from './money-input';
export {
  joinDateTime,
  maskTypedClock,
  maskTypedDate,
  maskTypedTime,
  monthGrid,
  parseTypedClock,
  parseTypedDate,
  parseTypedTime,
  splitDateTime,
  typedDateText,
} from './date-input';
