'use strict';
// decodeText: the text of a loaded file's bytes. UTF-8 when valid, UTF-16 by its byte-order mark,
// code page 437 otherwise (checked against iconv's table).
const test = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fc = require('fast-check');
const TM = require('../lib/model.js').TreeModel;
const { runModel } = require('./load.js');

const bytes = (...values) => Uint8Array.from(values);
const cp437 = (input) => execFileSync('iconv', ['-f', 'CP437', '-t', 'UTF-8'], { input }).toString('utf8');

test('UTF-8 with or without its mark, UTF-16 by its mark', async (t) => {
  const cases = [
    ['empty', bytes(), ''],
    ['ASCII', Buffer.from('web/\r\n  a'), 'web/\r\n  a'],
    ['UTF-8 of every length', Buffer.from('é├── 😀 z'), 'é├── 😀 z'],
    ['UTF-8 with its mark', Buffer.from([0xef, 0xbb, 0xbf, 0x61, 0xc3, 0xa9]), 'aé'],
    ['only the mark', Buffer.from([0xef, 0xbb, 0xbf]), ''],
    ['UTF-16 LE', Buffer.from('\ufeffé├😀', 'utf16le'), 'é├😀'],
    ['UTF-16 BE', Buffer.from('\ufeffé├😀', 'utf16le').swap16(), 'é├😀'],
    ['UTF-16 with an odd last byte', bytes(0xff, 0xfe, 0x61, 0x00, 0x62), 'a\ufffd'],
    ['UTF-16 keeps what it holds, lone surrogates too', bytes(0xfe, 0xff, 0xd8, 0x00, 0x00, 0x61), '\ud800a'],
  ];
  for (const [title, input, expected] of cases) {
    await t.test(title, () => assert.equal(TM.decodeText(input), expected));
  }
});

test('bytes that are not UTF-8 are code page 437, all 256 of them as iconv reads them', async (t) => {
  const all = Uint8Array.from({ length: 256 }, (_, i) => i);
  const expected = cp437(all);
  assert.equal(expected.length, 256);
  await t.test('every byte', () => assert.equal(TM.decodeText(all), expected));
  // Each is invalid UTF-8 somewhere: overlong forms, surrogates, past U+10FFFF, cut short, stray bytes.
  const invalid = [
    [0xc0, 0xaf], [0xc1, 0xbf], [0xe0, 0x80, 0xaf], [0xed, 0xa0, 0x80], [0xf0, 0x8f, 0xbf, 0xbf], [0xf4, 0x90, 0x80, 0x80],
    [0xf5, 0x80, 0x80, 0x80], [0x61, 0xe2, 0x94], [0xe2, 0x94, 0x61], [0x80], [0xff], [0xc3, 0xc4, 0xc4, 0xc4, 0x73],
  ];
  for (const input of invalid) {
    await t.test(Buffer.from(input).toString('hex'), () => assert.equal(TM.decodeText(bytes(...input)), cp437(Buffer.from(input))));
  }
});

test('views, buffers and array buffers; anything else gives null', () => {
  const buffer = Buffer.from('xxé├yy');
  const view = buffer.subarray(2, buffer.length - 2);
  assert.equal(TM.decodeText(view), 'é├');
  assert.equal(TM.decodeText(new DataView(buffer.buffer, buffer.byteOffset + 2, view.length)), 'é├');
  assert.equal(TM.decodeText(Uint8Array.from(view).buffer), 'é├');
  for (const value of [undefined, null, 'é', 42, [0x61], {}]) assert.equal(TM.decodeText(value), null);
  // Bytes from another realm, as the page hands them over.
  const page = runModel().TreeModel;
  assert.equal(page.decodeText(Uint8Array.from([0xe2, 0x94, 0x9c])), '├');
  assert.equal(page.decodeText(Uint8Array.from([0xc3]).buffer), '├');
});

test('any text comes back from its UTF-8 and UTF-16 bytes, large ones too', () => {
  const text = fc.oneof(fc.string({ unit: 'grapheme', maxLength: 200 }), fc.string({ unit: 'binary', maxLength: 200 }));
  fc.assert(fc.property(text, (s) => {
    assert.equal(TM.decodeText(Buffer.from(s, 'utf8')), s);
    assert.equal(TM.decodeText(Buffer.from('\ufeff' + s, 'utf16le')), s);
    assert.equal(TM.decodeText(Buffer.from('\ufeff' + s, 'utf16le').swap16()), s);
  }), { numRuns: 300 });
  // Past the decoder's chunk size, with surrogate pairs across every boundary.
  const large = '😀├é'.repeat(40000);
  assert.equal(TM.decodeText(Buffer.from(large)), large);
  const bytes437 = Buffer.alloc(100000, 0xc4);
  assert.equal(TM.decodeText(bytes437), '─'.repeat(100000));
});

test('a Windows tree listing in code page 437 whose bytes happen to be valid UTF-8 is read as code page 437', async (t) => {
  const toCp437 = (text) => execFileSync('iconv', ['-f', 'UTF-8', '-t', 'CP437'], { input: text });
  const header = 'Folder PATH listing for volume Daten\r\nVolume serial number is 12AB-34CD\r\nC:.\r\n';
  // `tree /A /F` of a folder whose names hold "ßÑÄ": E1 A5 8E is also UTF-8 for U+194E.
  const listing = header + '|   ßÑÄ.txt\r\n|   notes.txt\r\n|   \r\n\\---src\r\n';
  const bytes = toCp437(listing);
  await t.test('the bytes are valid UTF-8, and read as code page 437', () => {
    assert.equal(new TextDecoder('utf-8', { fatal: true }).decode(bytes).includes('\u194e'), true);
    assert.equal(TM.decodeText(bytes), listing);
  });
  const cases = [
    ['a UTF-8 listing with box drawing stays UTF-8', header + '├───Résumé\r\n└───项目\r\n'],
    ['a UTF-8 /A listing with accented names stays UTF-8', header + '|   Résumé.docx\r\n\\---Проект\r\n'],
    ['UTF-8 text without a Windows header stays UTF-8', 'ßÑÄ/\n  \u194e.txt\n'],
    ['a UTF-8 file with its mark stays UTF-8', '\ufeff' + header + '|   \u194e.txt\r\n'],
  ];
  for (const [title, text] of cases) {
    await t.test(title, () => assert.equal(TM.decodeText(Buffer.from(text, 'utf8')), text.replace(/^\ufeff/, '')));
  }
});
