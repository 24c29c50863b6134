// SPDX-License-Identifier: GPL-2.0-or-later
// Trims and minifies the linked geodrill.js in place. The emscripten
// runtime comes out of the link whole, its file system with every call a
// program could make, and with its spaces taken out but every name kept.
//   node runtime_minify.cjs geodrill.js   (acorn, acorn-walk and terser on NODE_PATH)
//
// 1. The file system's calls that the runtime exports for file packages
//    other than the voices' (which uses FS_createPath and FS_createDataFile)
//    are no longer exported.
// 2. What nothing names any more goes: the file system's methods that no
//    `.name` anywhere reaches, and functions at the top of the script that
//    no name in it calls, until nothing more goes. The program reaches the
//    runtime through its import object (named there), the page, the voices'
//    package and the tests through FS, Module, HEAP16, Asyncify and
//    ExitStatus: all of them named, so kept.
// 3. terser: the names inside functions shortened, dead code dropped; the
//    names at the top of the script stay.
'use strict';
const fs = require('node:fs');
const acorn = require('acorn');
const walk = require('acorn-walk');
const { minify } = require('terser');

const UNUSED_EXPORTS = ['FS_createPreloadedFile', 'FS_createLazyFile', 'FS_createDevice', 'FS_unlink'];

function cut(code, spans) {
  spans.sort((a, b) => b[0] - a[0]);
  for (const [start, end] of spans) code = code.slice(0, start) + code.slice(end);
  return code;
}

// One pass: the spans of what nothing names.
function unnamed(code) {
  const ast = acorn.parse(code, { ecmaVersion: 'latest' });
  const members = new Set();
  const names = new Map();
  let fsObject = null;
  const tops = new Set(ast.body.filter((n) => n.type === 'FunctionDeclaration').map((n) => n.id));
  walk.full(ast, (n) => {
    if (n.type === 'MemberExpression') {
      if (!n.computed) members.add(n.property.name);
      else if (n.property.type === 'Literal') members.add(String(n.property.value));
    } else if (n.type === 'Identifier' && !tops.has(n)) {
      names.set(n.name, (names.get(n.name) || 0) + 1);
    } else if (n.type === 'VariableDeclarator' && n.id.name === 'FS' && n.init && n.init.type === 'ObjectExpression') {
      fsObject = n.init;
    }
  });
  const spans = [];
  if (fsObject) {
    for (const p of fsObject.properties) {
      const key = p.key && (p.key.name || p.key.value);
      if (p.type === 'Property' && key && !members.has(key)) {
        spans.push([p.start, code[p.end] === ',' ? p.end + 1 : p.end]);
      }
    }
  }
  for (const id of tops) {
    if (!names.has(id.name)) {
      const decl = ast.body.find((n) => n.id === id);
      spans.push([decl.start, decl.end]);
    }
  }
  return spans;
}

const path = process.argv[2];
let code = fs.readFileSync(path, 'utf8');
for (const name of UNUSED_EXPORTS) {
  code = code.split(`Module["${name}"]=FS.${name.slice(3)};`).join('');
}
for (let spans = unnamed(code); spans.length; spans = unnamed(code)) code = cut(code, spans);
minify(code, { compress: { passes: 2 }, mangle: true })
  .then((r) => fs.writeFileSync(path, r.code))
  .catch((e) => {
    console.error(`runtime_minify: ${path}: ${e.message}`);
    process.exit(1);
  });
