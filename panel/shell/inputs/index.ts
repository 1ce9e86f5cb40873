export {
  digitsOnly,
  formatIban,
  ibanInput,
  isIdentityNumber,
  isTaxNumber,
  isTurkishIban,
  normalizeIban,
  passesIbanChecksum,
  passesIdentityChecksum,
  IDENTITY_LENGTH,
  TAX_NUMBER_LENGTH,
} from './identity-checks';
export {
  DigitsInput,
  IdentityNumberInput,
  TaxNumberInput,
  type DigitsInputProps,
  type IdentityNumberInputProps,
} from './digits-input';
export { IbanInput, type IbanInputProps } from './iban-input';
