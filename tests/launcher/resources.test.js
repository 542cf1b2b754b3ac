'use strict';
// Reads the built programs back: PE header, the launcher's size budget, and the resources both
// programs share (icon group, manifest) and their own version blocks.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { DIST_DIR, REPO_ROOT } = require('../lib/wine');
const { VERSION } = require('../lib/version');
const { SIZE_LIMITS } = require('../lib/size-limits');

const LAUNCHER = path.join(DIST_DIR, 'Nestwork.exe');
const SETUP = path.join(DIST_DIR, 'Nestwork-Setup.exe');
const MARK_SVG = path.join(REPO_ROOT, 'app', 'style', 'mark.svg');
const ICON_SIZES = [16, 24, 32, 48, 64, 128, 256];

const run = (file, args, options = {}) => execFileSync(file, args, { maxBuffer: 64 * 1024 * 1024, ...options });
const resource = (program, args) => run('wrestool', ['-x', '--raw', ...args, program]);

// Pixels of a PNG as raw RGBA bytes (so that two encodings of one image compare equal).
const rgbaPixels = (png) => run('convert', ['png:-', '-depth', '8', 'rgba:-'], { input: png });

// --- a small XML reader: enough for a manifest (elements, attributes, text; no DTD, no CDATA) ---
function parseXml(text) {
  const root = { name: '#document', attrs: {}, children: [], text: '' };
  const stack = [root];
  const token = /<\?[\s\S]*?\?>|<!--[\s\S]*?-->|<\/([\w:.-]+)\s*>|<([\w:.-]+)((?:\s+[\w:.-]+\s*=\s*(?:"[^"]*"|'[^']*'))*)\s*(\/?)>|([^<]+)/g;
  let m;
  while ((m = token.exec(text))) {
    const top = stack[stack.length - 1];
    if (m[1]) {
      assert.strictEqual(top.name, m[1], `closing </${m[1]}> matches <${top.name}>`);
      stack.pop();
    } else if (m[2]) {
      const attrs = {};
      for (const a of m[3].matchAll(/([\w:.-]+)\s*=\s*(?:"([^"]*)"|'([^']*)')/g)) attrs[a[1]] = a[2] ?? a[3];
      const el = { name: m[2], attrs, children: [], text: '' };
      top.children.push(el);
      if (!m[4]) stack.push(el);
    } else if (m[5] !== undefined) {
      top.text += m[5];
    }
  }
  assert.strictEqual(stack.length, 1, 'every element is closed');
  return root;
}

// Element as a plain shape { name, attrs, text, children } for deepStrictEqual.
const shape = (el) => ({
  name: el.name,
  attrs: el.attrs,
  ...(el.text.trim() ? { text: el.text.trim() } : {}),
  children: el.children.map(shape),
});

// --- VS_VERSIONINFO: nodes of { wLength, wValueLength, wType, key, value, children }, 32-bit aligned ---
function parseVersionNode(buf, offset) {
  const align = (n) => (n + 3) & ~3;
  const length = buf.readUInt16LE(offset);
  const valueLength = buf.readUInt16LE(offset + 2);
  const type = buf.readUInt16LE(offset + 4);
  let p = offset + 6;
  let key = '';
  for (let c; (c = buf.readUInt16LE(p)) !== 0; p += 2) key += String.fromCharCode(c);
  p = align(p + 2);
  const valueBytes = type === 1 ? valueLength * 2 : valueLength;
  const value = buf.subarray(p, p + valueBytes);
  p = align(p + valueBytes);
  const end = offset + length;
  const children = [];
  while (p < end) {
    const child = parseVersionNode(buf, p);
    children.push(child);
    p = align(child.end);
  }
  return { key, type, value, children, end };
}

const PROGRAMS = [
  {
    file: LAUNCHER,
    imports: ['advapi32.dll', 'kernel32.dll', 'msvcrt.dll', 'ole32.dll', 'shell32.dll', 'user32.dll'],
    strings: {
      CompanyName: 'Quenmoor',
      FileDescription: 'Nestwork - folder and file planner',
      FileVersion: VERSION,
      InternalName: 'Nestwork',
      OriginalFilename: 'Nestwork.exe',
      ProductName: 'Nestwork',
      ProductVersion: VERSION,
    },
  },
  {
    file: SETUP,
    imports: null, // the setup program's own business; only checked for the absence of mingw DLLs
    strings: {
      CompanyName: 'Quenmoor',
      FileDescription: 'Nestwork Setup',
      FileVersion: VERSION,
      InternalName: 'Nestwork-Setup',
      OriginalFilename: 'Nestwork-Setup.exe',
      ProductName: 'Nestwork',
      ProductVersion: VERSION,
    },
  },
];
const forEachProgram = (title, check) => {
  for (const program of PROGRAMS) test(`${path.basename(program.file)}: ${title}`, () => check(program));
};

test('Nestwork.exe stays within its size limit', (t) => {
  const size = fs.statSync(LAUNCHER).size;
  const limit = SIZE_LIMITS['Nestwork.exe'];
  t.diagnostic(`Nestwork.exe: ${size} bytes of ${limit}`);
  assert.ok(size <= limit, `${size} bytes is more than ${limit}`);
});

forEachProgram('a static 64-bit GUI program', ({ file, imports }) => {
  const headers = run('x86_64-w64-mingw32-objdump', ['-p', file], { encoding: 'utf8' });
  assert.match(headers, /file format pei-x86-64/);
  assert.match(headers, /^Magic\s+020b\s+\(PE32\+\)/m);
  assert.match(headers, /^Subsystem\s+00000002\s+\(Windows GUI\)/m);
  // Static runtime: only Windows' own libraries are imported, no mingw DLLs.
  const dlls = [...headers.matchAll(/DLL Name: (\S+)/g)].map((m) => m[1].toLowerCase()).sort();
  for (const dll of dlls) assert.doesNotMatch(dll, /^lib|pthread|gcc|stdc\+\+/, `${dll} is not a mingw DLL`);
  if (imports) assert.deepStrictEqual(dlls, imports);
});

// Windows loads a program at a random address only when it asks for it and carries base relocations to
// apply there; a program without any would stay at its fixed address despite the flag.
forEachProgram('loads at a random address: ASLR, NX and base relocations', ({ file }) => {
  const headers = run('x86_64-w64-mingw32-objdump', ['-p', file], { encoding: 'utf8' });
  const flags = headers.match(/^DllCharacteristics\s+[0-9a-f]+\n((?:\t+\S+\n)*)/m);
  assert.ok(flags, 'DllCharacteristics listed');
  for (const flag of ['DYNAMIC_BASE', 'HIGH_ENTROPY_VA', 'NX_COMPAT']) assert.match(flags[1], new RegExp(`\\b${flag}\\b`));
  const relocations = headers.match(/^Entry 5 [0-9a-f]+ ([0-9a-f]+) Base Relocation Directory/m);
  assert.ok(relocations && parseInt(relocations[1], 16) > 0, 'a base relocation directory that is not empty');
  const characteristics = parseInt(headers.match(/^Characteristics 0x([0-9a-f]+)/m)[1], 16);
  assert.strictEqual(characteristics & 0x1, 0, 'relocations not stripped');
});

forEachProgram('icon group 1 holds the product mark as seven 32-bit PNG images', ({ file }) => {
  const group = resource(file, ['-t14', '-n1']);
  assert.strictEqual(group.readUInt16LE(0), 0, 'reserved');
  assert.strictEqual(group.readUInt16LE(2), 1, 'icon type');
  const count = group.readUInt16LE(4);
  const entries = [];
  for (let i = 0; i < count; i++) {
    const e = 6 + i * 14;
    entries.push({
      width: group[e] || 256,
      height: group[e + 1] || 256,
      planes: group.readUInt16LE(e + 4),
      bitCount: group.readUInt16LE(e + 6),
      bytes: group.readUInt32LE(e + 8),
      id: group.readUInt16LE(e + 12),
    });
  }
  assert.deepStrictEqual(entries.map((e) => e.width), ICON_SIZES);

  for (const entry of entries) {
    const label = `${entry.width} px image`;
    assert.strictEqual(entry.height, entry.width, label);
    assert.strictEqual(entry.bitCount, 32, label);
    assert.strictEqual(entry.planes, 1, label);
    const png = resource(file, ['-t3', `-n${entry.id}`]);
    assert.strictEqual(png.length, entry.bytes, label);
    assert.ok(png.subarray(0, 8).equals(Buffer.from('89504e470d0a1a0a', 'hex')), `${label} is PNG-compressed`);
    assert.strictEqual(png.toString('latin1', 12, 16), 'IHDR', label);
    assert.strictEqual(png.readUInt32BE(16), entry.width, label);
    assert.strictEqual(png.readUInt32BE(20), entry.width, label);
    assert.strictEqual(png[24], 8, `${label}: 8 bits per channel`);
    assert.strictEqual(png[25], 6, `${label}: RGBA`);
    // Drawn from the page's current mark, not from a stale copy.
    const fresh = run('rsvg-convert', ['-w', String(entry.width), '-h', String(entry.width), '-f', 'png', MARK_SVG]);
    assert.ok(rgbaPixels(png).equals(rgbaPixels(fresh)), `${label} shows app/style/mark.svg`);
  }
});

forEachProgram('the manifest names the assembly, common controls v6, asInvoker, per-monitor DPI and two OS ids', ({ file }) => {
  const text = resource(file, ['-t24', '-n1']).toString('utf8');
  const doc = parseXml(text);
  assert.strictEqual(doc.children.length, 1);
  assert.deepStrictEqual(shape(doc.children[0]), {
    name: 'assembly',
    attrs: { xmlns: 'urn:schemas-microsoft-com:asm.v1', manifestVersion: '1.0' },
    children: [
      {
        name: 'assemblyIdentity',
        attrs: { type: 'win32', name: 'Quenmoor.Nestwork', version: `${VERSION}.0`, processorArchitecture: 'amd64' },
        children: [],
      },
      { name: 'description', attrs: {}, text: 'Nestwork - folder and file planner', children: [] },
      {
        name: 'dependency', attrs: {}, children: [{
          name: 'dependentAssembly', attrs: {}, children: [{
            name: 'assemblyIdentity',
            attrs: {
              type: 'win32', name: 'Microsoft.Windows.Common-Controls', version: '6.0.0.0',
              processorArchitecture: 'amd64', publicKeyToken: '6595b64144ccf1df', language: '*',
            },
            children: [],
          }],
        }],
      },
      {
        name: 'trustInfo', attrs: { xmlns: 'urn:schemas-microsoft-com:asm.v3' }, children: [{
          name: 'security', attrs: {}, children: [{
            name: 'requestedPrivileges', attrs: {}, children: [{
              name: 'requestedExecutionLevel', attrs: { level: 'asInvoker', uiAccess: 'false' }, children: [],
            }],
          }],
        }],
      },
      {
        name: 'application', attrs: { xmlns: 'urn:schemas-microsoft-com:asm.v3' }, children: [{
          name: 'windowsSettings', attrs: {}, children: [
            {
              name: 'dpiAwareness', attrs: { xmlns: 'http://schemas.microsoft.com/SMI/2016/WindowsSettings' },
              text: 'permonitorv2', children: [],
            },
            {
              name: 'dpiAware', attrs: { xmlns: 'http://schemas.microsoft.com/SMI/2005/WindowsSettings' },
              text: 'true', children: [],
            },
          ],
        }],
      },
      {
        name: 'compatibility', attrs: { xmlns: 'urn:schemas-microsoft-com:compatibility.v1' }, children: [{
          name: 'application', attrs: {}, children: [
            { name: 'supportedOS', attrs: { Id: '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}' }, children: [] },
            { name: 'supportedOS', attrs: { Id: '{4f476546-937f-4f9c-9a52-4a7d1a1a0f9e}' }, children: [] },
          ],
        }],
      },
    ],
  });
});

forEachProgram('the version block reads the project version with its strings in U.S. English, code page 1200', ({ file, strings: expected }) => {
  const root = parseVersionNode(resource(file, ['-t16', '-n1']), 0);
  assert.strictEqual(root.key, 'VS_VERSION_INFO');

  const fixed = root.value;
  assert.strictEqual(fixed.length, 52);
  assert.strictEqual(fixed.readUInt32LE(0), 0xfeef04bd, 'fixed info signature');
  const version = (ms, ls) => [ms >>> 16, ms & 0xffff, ls >>> 16, ls & 0xffff].join('.');
  assert.strictEqual(version(fixed.readUInt32LE(8), fixed.readUInt32LE(12)), `${VERSION}.0`, 'file version');
  assert.strictEqual(version(fixed.readUInt32LE(16), fixed.readUInt32LE(20)), `${VERSION}.0`, 'product version');
  assert.strictEqual(fixed.readUInt32LE(28) & fixed.readUInt32LE(24), 0, 'no file flags');
  assert.strictEqual(fixed.readUInt32LE(32), 0x40004, 'Windows NT, 32/64-bit API');
  assert.strictEqual(fixed.readUInt32LE(36), 1, 'file type application');

  assert.deepStrictEqual(root.children.map((c) => c.key), ['StringFileInfo', 'VarFileInfo']);
  const [stringInfo, varInfo] = root.children;
  assert.strictEqual(stringInfo.children.length, 1);
  const table = stringInfo.children[0];
  assert.strictEqual(table.key.toUpperCase(), '040904B0');
  const strings = Object.fromEntries(table.children.map((s) => [s.key, s.value.toString('utf16le').replace(/\0+$/, '')]));
  assert.deepStrictEqual(strings, expected);

  assert.deepStrictEqual(varInfo.children.map((c) => c.key), ['Translation']);
  const translation = varInfo.children[0].value;
  assert.deepStrictEqual([translation.readUInt16LE(0), translation.readUInt16LE(2)], [0x0409, 1200]);
});
