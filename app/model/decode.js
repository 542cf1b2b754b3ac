// Nestwork model/decode.js: a loaded file's bytes as text: UTF-16 by its mark, UTF-8, else code page 437;
// and code page 437 for a Windows tree listing whose bytes only happen to be valid UTF-8.
Planner.part('decode', [], function () {
  'use strict';

  // What cmd's `tree /F > tree.txt` writes from 0x80 (850 has the same boxes).
  var CP437_HIGH = 'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';
  // Well under any argument limit.
  var CHUNK = 8192;

  function toBytes(value) {
    if (ArrayBuffer.isView(value)) return new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
    if (Object.prototype.toString.call(value) === '[object ArrayBuffer]') return new Uint8Array(value);
    return null;
  }

  function makeUnits() {
    var parts = [];
    var units = [];
    return {
      push: function (unit) {
        units.push(unit);
        if (units.length >= CHUNK) {
          parts.push(String.fromCharCode.apply(null, units));
          units = [];
        }
      },
      text: function () {
        parts.push(String.fromCharCode.apply(null, units));
        return parts.join('');
      }
    };
  }

  // Strict: null at the first invalid byte.
  function decodeUtf8(bytes, start) {
    var out = makeUnits();
    var n = bytes.length;
    var i = start;
    while (i < n) {
      var c = bytes[i];
      if (c < 0x80) {
        out.push(c);
        i++;
        continue;
      }
      var more;
      var point;
      if (c >= 0xc2 && c <= 0xdf) {
        more = 1;
        point = c & 0x1f;
      } else if (c >= 0xe0 && c <= 0xef) {
        more = 2;
        point = c & 0x0f;
      } else if (c >= 0xf0 && c <= 0xf4) {
        more = 3;
        point = c & 0x07;
      } else {
        return null;
      }
      if (i + more >= n) return null;
      // The second byte's range bars overlong forms, surrogates and points past U+10FFFF.
      var low = c === 0xe0 ? 0xa0 : c === 0xf0 ? 0x90 : 0x80;
      var high = c === 0xed ? 0x9f : c === 0xf4 ? 0x8f : 0xbf;
      for (var k = 1; k <= more; k++) {
        var b = bytes[i + k];
        if (b < low || b > high) return null;
        point = (point << 6) | (b & 0x3f);
        low = 0x80;
        high = 0xbf;
      }
      i += more + 1;
      if (point >= 0x10000) {
        point -= 0x10000;
        out.push(0xd800 + (point >> 10));
        out.push(0xdc00 + (point & 0x3ff));
      } else {
        out.push(point);
      }
    }
    return out.text();
  }

  function decodeUtf16(bytes, start, little) {
    var out = makeUnits();
    var i = start;
    for (; i + 1 < bytes.length; i += 2) out.push(little ? bytes[i] | (bytes[i + 1] << 8) : (bytes[i] << 8) | bytes[i + 1]);
    if (i < bytes.length) out.push(0xfffd);
    return out.text();
  }

  function decodeCp437(bytes) {
    var out = makeUnits();
    for (var i = 0; i < bytes.length; i++) out.push(bytes[i] < 0x80 ? bytes[i] : CP437_HIGH.charCodeAt(bytes[i] - 0x80));
    return out.text();
  }

  // The letters of code page 437's upper half, which names hold; the rest are boxes, blocks and symbols.
  var CP437_LETTERS = 'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜáíóúñÑªºαßΓπΣσµτΦΘΩδφε';
  // A Windows tree header's volume serial line, as Windows writes it in any language, in its first lines.
  var SERIAL_RE = /^[^\r\n]*[^0-9A-Fa-f\r\n][0-9A-F]{4}-[0-9A-F]{4}(?![0-9A-Fa-f])[^\r\n]*\r?\n[A-Za-z]:[.\\]/m;
  var HEAD = 4096;

  // cmd's `tree > file` writes the console's code page; the UTF-8 reading of such bytes is valid only
  // by accident (a lead byte after "ß" or "α" and two letters from the upper half, say). It is taken
  // as code page 437 when the text holds a Windows tree header, its UTF-8 reading holds no box
  // drawing (which UTF-8 tree output always has, and which such an accident never gives), and every
  // character of its code page 437 reading above 0x7F is a letter names use.
  function isCp437Listing(utf8, bytes) {
    if (!SERIAL_RE.test(utf8.slice(0, HEAD))) return false;
    var high = false;
    for (var i = 0; i < utf8.length; i++) {
      var c = utf8.charCodeAt(i);
      if (c < 0x80) continue;
      high = true;
      if (c >= 0x2500 && c <= 0x257f) return false;
    }
    if (!high) return false;
    for (var k = 0; k < bytes.length; k++) {
      if (bytes[k] >= 0x80 && CP437_LETTERS.indexOf(CP437_HIGH.charAt(bytes[k] - 0x80)) === -1) return false;
    }
    return true;
  }

  // UTF-16 by BOM, else UTF-8 if valid (unless it is a code page 437 listing), else CP437; BOM dropped.
  // null for non-buffers.
  function decodeText(bytes) {
    var b = toBytes(bytes);
    if (b === null) return null;
    if (b.length >= 2 && b[0] === 0xff && b[1] === 0xfe) return decodeUtf16(b, 2, true);
    if (b.length >= 2 && b[0] === 0xfe && b[1] === 0xff) return decodeUtf16(b, 2, false);
    var marked = b.length >= 3 && b[0] === 0xef && b[1] === 0xbb && b[2] === 0xbf;
    var text = decodeUtf8(b, marked ? 3 : 0);
    if (text !== null && (marked || !isCp437Listing(text, b))) return text;
    return decodeCp437(b);
  }

  return {
    decodeText: decodeText
  };
});
