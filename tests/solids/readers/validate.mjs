// The Khronos glTF validator over the binary glTF files the mesh writer makes: the sample tool
// writes them into a fresh folder, and every one must come through without an error or a warning.
//
//   node validate.mjs SAMPLE_TOOL
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const [tool] = process.argv.slice(2);
if (!tool) {
  console.error('usage: node validate.mjs SAMPLE_TOOL');
  process.exit(2);
}
let validator;
try {
  validator = createRequire(import.meta.url)('gltf-validator');
} catch {
  console.error('gltf-validator is not installed: run npm ci in tests/solids/readers');
  process.exit(1);
}

const folder = mkdtempSync(join(tmpdir(), 'orbita-gltf-'));
let failed = 0;
try {
  execFileSync(tool, [folder], { stdio: 'inherit' });
  const files = readdirSync(folder).filter((name) => name.endsWith('.glb')).sort();
  if (files.length === 0) {
    console.error('no .glb files were written');
    failed = 1;
  }
  for (const name of files) {
    const report = await validator.validateBytes(new Uint8Array(readFileSync(join(folder, name))));
    const { numErrors, numWarnings, numInfos, messages } = report.issues;
    console.log(`${name}: ${numErrors} errors, ${numWarnings} warnings, ${numInfos} infos`);
    for (const message of messages) console.log(`  ${message.code} (${message.severity}) ${message.pointer ?? ''}: ${message.message}`);
    if (numErrors > 0 || numWarnings > 0) failed = 1;
  }
} finally {
  rmSync(folder, { recursive: true, force: true });
}
process.exit(failed);
