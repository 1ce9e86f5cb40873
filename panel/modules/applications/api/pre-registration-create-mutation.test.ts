import { describe, expect, it } from 'vitest';
import {
  EMPTY_PRE_REGISTRATION,
  preRegistrationBody,
  preRegistrationSchema,
  type PreRegistrationValues,
} from './pre-registration-create-mutation';

const valid: PreRegistrationValues = {
  identity: '12345678901',
  name_lastname: 'Deniz Arslan',
  date_of_birth: '2012-04-05',
  email: 'deniz@ornek.com.tr',
  phone: '5321234567',
  class: 4,
};

function messageFor(changes: Partial<PreRegistrationValues>, field: keyof PreRegistrationValues) {
  const result = preRegistrationSchema.safeParse({ ...valid, ...changes });
  return result.success ? undefined : result.error.issues.find((issue) => issue.path[0] === field)?.message;
}

describe('pre-registration: validation', () => {
  it.each<[keyof PreRegistrationValues, PreRegistrationValues[keyof PreRegistrationValues], string]>([
    ['identity', '', 'T.C Kimlik numarası zorunludur.'],
    ['identity', '1234567890', 'Minimum 11 karakter girin'],
    ['identity', '123456789012', 'Maksimum 11 karakter girin'],
    ['name_lastname', '', 'Lütfen adı soyadı belirtin.'],
    ['name_lastname', 'Al', 'Minimum 3 karakter girin'],
    ['name_lastname', 'a'.repeat(51), 'Maksimum 50 karakter girin'],
    ['email', '', 'Email adresi zorunludur'],
    ['email', 'deniz@', 'Geçersiz email adresi girdiniz'],
    ['email', `${'a'.repeat(45)}@ornek.com`, 'Maksimum 50 karakter'],
    ['phone', '', 'Lütfen geçerli bir telefon numarası girin.'],
    ['class', '', 'Lütfen sınıfını seçin'],
  ])('%s %j: %s', (field, value, message) => {
    expect(messageFor({ [field]: value }, field)).toBe(message);
  });

  it('accepts a complete form and leaves the birth date without a rule of its own', () => {
    expect(preRegistrationSchema.safeParse(valid).success).toBe(true);
    expect(preRegistrationSchema.safeParse({ ...valid, date_of_birth: '' }).success).toBe(true);
    expect(preRegistrationSchema.safeParse(EMPTY_PRE_REGISTRATION).success).toBe(false);
  });
});

describe('pre-registration: body', () => {
  it('sends the identity as a number, the phone as at most 10 digits and the class twice as text', () => {
    expect(preRegistrationBody({ ...valid, phone: '0 (532) 123 45 67 8' }, 17)).toEqual({
      registration_application_id: 17,
      identity: 12345678901,
      name_lastname: 'Deniz Arslan',
      date_of_birth: '2012-04-05',
      email: 'deniz@ornek.com.tr',
      phone: '0532123456',
      class: '4',
      classes: '4',
      class_branch: 0,
    });
  });

  it('sends an identity that does not parse as the empty string', () => {
    expect(preRegistrationBody({ ...valid, identity: '12a' }, 1).identity).toBe('');
  });
});
