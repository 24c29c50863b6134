// SPDX-License-Identifier: GPL-2.0-or-later
// ESLint over the project's JavaScript (make lint): the page's scripts, those
// the build puts in front of the program (emscripten's --pre-js, so they see
// its Module and FS) and its ES modules, the offline copy's worker, the inline
// scripts of the page and the class report, and the node tests, benchmark and
// scripts. The packages are the web tests' (tests/web/package.json),
// installed by scripts/setup.sh.
import { createRequire } from 'node:module';

const require = createRequire(new URL('./tests/web/package.json', import.meta.url));
const js = require('@eslint/js');
const globals = require('globals');
const html = require('eslint-plugin-html');

// What the emscripten runtime defines around the --pre-js scripts that they use.
const emscriptenRuntime = [
  'Module', 'FS', 'Asyncify', 'ExitStatus',
  'HEAP8', 'HEAPU8', 'HEAP16', 'HEAPU16', 'HEAP32', 'HEAPU32', 'HEAPF32', 'HEAPF64',
];

export default [
  { ignores: ['build/**'] },
  js.configs.recommended,
  {
    rules: {
      // `catch (e)` for an error that is handled by being ignored, as a
      // browser without storage or a frame of another origin throws.
      'no-unused-vars': ['error', { caughtErrors: 'none' }],
      'no-empty': ['error', { allowEmptyCatch: true }],
      eqeqeq: ['error', 'smart'],
      'prefer-const': 'error',
    },
  },
  // The page, in the browser, as emscripten's --pre-js: inside the program's
  // own script, where Module and its file system are in scope.
  {
    files: ['src/backends/web/page/**/*.js'],
    ignores: ['src/backends/web/page/sw.js'],
    languageOptions: {
      sourceType: 'script',
      globals: {
        ...globals.browser,
        ...Object.fromEntries(emscriptenRuntime.map((name) => [name, 'readonly'])),
      },
    },
    // Each file keeps its names to itself (an IIFE): a name declared at the
    // top would land in the program's own scope, beside its runtime's.
    rules: { 'no-implicit-globals': 'error' },
  },
  // The page's ES modules (a folder of them, loaded by the page before the
  // program): module scope; Module is the page's global.
  {
    files: ['src/backends/web/page/modules/**/*.js'],
    languageOptions: { sourceType: 'module', globals: { ...globals.browser, Module: 'readonly' } },
  },
  {
    files: ['src/backends/web/page/sw.js'],
    languageOptions: { sourceType: 'script', globals: globals.serviceworker },
  },
  // Inline scripts of the pages; each page's own program is a global there
  // (Module in the drill's page, GeodrillReport in the class report's).
  {
    files: ['src/backends/web/page/**/*.html', 'src/report/web/**/*.html'],
    plugins: { html },
    languageOptions: {
      sourceType: 'script',
      globals: { ...globals.browser, GeodrillReport: 'readonly' },
    },
  },
  // Node: the tests and the benchmark. The functions they hand to the page
  // (page.evaluate) run in the browser, where the page's Module is, or the
  // learning platform's SCORM 1.2 API in the SCORM test's platform page.
  {
    files: ['tests/**/*.mjs', 'bench/**/*.mjs', 'scripts/**/*.mjs', 'eslint.config.mjs'],
    languageOptions: {
      sourceType: 'module',
      globals: { ...globals.node, ...globals.browser, Module: 'readonly', API: 'readonly' },
    },
  },
  // The strict SCORM runtime of the SCORM test: a script both the platform's
  // page loads and node requires for its own checks.
  {
    files: ['tests/web/scorm12_strict.js'],
    languageOptions: { sourceType: 'script', globals: { ...globals.browser, ...globals.node } },
  },
  // The build's own node scripts (the runtime's trim after the link).
  {
    files: ['src/**/*.cjs'],
    languageOptions: { sourceType: 'commonjs', globals: globals.node },
  },
];
