// Adds up the JUnit reports of every suite and prints the closing line
// "N passed, N failed, N skipped". Suites named after the folder failed as a
// whole (a crash, a build error); each counts as one failure if its report
// shows none, so a broken suite can never pass silently.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

const [dir, ...failedSuites] = process.argv.slice(2);
let passed = 0;
let failed = 0;
let skipped = 0;
const failedInReports = new Set();

for (const file of readdirSync(dir).filter((f) => f.endsWith('.xml'))) {
  const xml = readFileSync(join(dir, file), 'utf8');
  const cases = xml.match(/<testcase\b[\s\S]*?(?:\/>|<\/testcase>)/g) ?? [];
  for (const testCase of cases) {
    const selfClosed = /^<testcase\b[^>]*\/>$/.test(testCase);
    if (!selfClosed && /<(failure|error)\b/.test(testCase)) {
      failed += 1;
      failedInReports.add(file);
    } else if (!selfClosed && /<skipped\b/.test(testCase)) {
      skipped += 1;
    } else if (/\bstatus="(notrun|disabled)"/.test(testCase)) {
      skipped += 1;
    } else {
      passed += 1;
    }
  }
}
// The reports each suite writes, by the start of their names.
const reportsOf = { host: 'ctest', panel: 'panel', e2e: 'e2e-', lint: 'lint', asan: 'asan', windows: 'windows-' };
for (const suite of failedSuites) {
  const prefix = reportsOf[suite];
  if (!prefix || ![...failedInReports].some((file) => file.startsWith(prefix))) {
    console.error(`suite ${suite} failed outside its tests`);
    failed += 1;
  }
}
console.log(`${passed} passed, ${failed} failed, ${skipped} skipped`);
process.exit(failed > 0 ? 1 : 0);
