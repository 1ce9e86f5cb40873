import { describe, expect, it } from 'vitest';
import { unescapeTags } from './stored-html';

// The cleaning itself is checked in chromium (the contract printout of the browser test): happy-dom's DOM
// does not parse markup the way DOMPurify needs.
describe('stored-html: unescapeTags', () => {
  it.each([
    ['&lt;p&gt;Madde 1&lt;/p&gt;', '<p>Madde 1</p>'],
    ['<p>a &lt; b</p>', '<p>a < b</p>'],
    ['', ''],
  ])('%j', (stored, shown) => {
    expect(unescapeTags(stored)).toBe(shown);
  });
});
