import { studentListOptions } from './student-records';

export interface StudentPayment {
  id: number;
  price?: number;
  payment_method?: { name?: string };
  transaction_date?: string;
}

export function studentPaymentsOptions(companyId: unknown, studentId: number) {
  return studentListOptions<StudentPayment>('payments', '/registration/payments/list', companyId, studentId);
}
