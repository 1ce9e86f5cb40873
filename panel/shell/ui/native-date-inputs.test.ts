// @vitest-environment node
import { readdirSync, readFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

// The browser's own date, date-and-time and time inputs show the system's locale (mm/dd/yyyy and AM/PM on an
// English system); every date and time a user enters goes through the shared DateField, DateTimeField or
// TimeField instead. This walks the panel's sources so that none creeps back.
const panel = fileURLToPath(new URL('../..', import.meta.url));
const NATIVE_DATE = /type\s*[=:]\s*\{?\s*["'`](?:date|datetime-local|time)["'`]/;

function sources(folder: string): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return sources(path);
    return /\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name) ? [path] : [];
  });
}

describe('date inputs', () => {
  it('recognises the native date input in the forms it is written', () => {
    for (const line of [
      '<Input type="date" />',
      "<input type='date'>",
      'type={"date"}',
      "{ type: 'date' }",
      '<Input type="datetime-local" />',
      '<Input type="time" step={1} />',
    ])
      expect(NATIVE_DATE.test(line), line).toBe(true);
    for (const line of ['type="text"', 'type="timezone"', "format: 'date'", "type: 'dateTime'"])
      expect(NATIVE_DATE.test(line), line).toBe(false);
  });

  it('leaves no native date input in the panel', () => {
    const found = ['modules', 'shell'].flatMap((folder) =>
      sources(join(panel, folder)).flatMap((file) =>
        readFileSync(file, 'utf8')
          .split('\n')
          .flatMap((line, index) =>
            NATIVE_DATE.test(line) ? [`${relative(panel, file)}:${index + 1}: ${line.trim()}`] : [],
          ),
      ),
    );
    expect(found).toEqual([]);
  });
});
