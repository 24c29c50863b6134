// SPDX-License-Identifier: GPL-2.0-or-later
// The query string is the command line: ?display=ega&sound-card=none gives
// --display=ega --sound-card=none; a name without '=' (?fullscreen) is a
// switch, and ?record= an empty value, refused as such, never the option
// after it. trace is the page's own: each trace event as one JSON line on
// the console (trace-tones adds the tone events); pupils is the picker's.
const PAGE_OPTIONS = new Set(['trace', 'trace-tones', 'pupils']);

export function argsFromQuery(search) {
  const decode = (s) => {
    try {
      return decodeURIComponent(s.replace(/\+/g, ' '));
    } catch {
      return s;
    }
  };
  const args = [];
  search.replace(/^\?/, '').split('&').forEach((part) => {
    if (part === '') return;
    const eq = part.indexOf('=');
    const name = decode(eq < 0 ? part : part.slice(0, eq));
    if (PAGE_OPTIONS.has(name)) return;
    args.push(eq < 0 ? '--' + name : '--' + name + '=' + decode(part.slice(eq + 1)));
  });
  return args;
}

// An option's value among those arguments ('' for a bare switch), the
// last one given winning; null when it is not there.
export function optionValue(args, name) {
  let value = null;
  args.forEach((a) => {
    if (a === '--' + name) value = '';
    else if (a.startsWith('--' + name + '=')) value = a.slice(name.length + 3);
  });
  return value;
}

// A switch among them: ?name or ?name=yes on, ?name=no off.
export function switchOn(args, name) {
  const v = optionValue(args, name);
  return v !== null && !/^(no|false|off|0)$/i.test(v);
}
