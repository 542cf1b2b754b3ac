// Nestwork model/zip.js: a zip writer: stored entries, UTF-8 names flagged and made on Unix (Info-ZIP's
// unzip honours the flag only then), Zip64 past 65,534 entries.
Planner.part('zip', ['plan', 'disk'], function (plan, disk) {
  'use strict';

  const MADE_BY = 0x031e; // Unix, zip 3.0
  const NEEDS = 20; // 2.0: folders
  const NEEDS_ZIP64 = 45;
  const UTF8_FLAG = 0x0800;
  const FOLDER_ATTR = ((0o40755 << 16) | 0x10) >>> 0; // Unix drwxr-xr-x, and MS-DOS's folder bit
  const FILE_ATTR = (0o100644 << 16) >>> 0; // Unix -rw-r--r--
  const MAX16 = 0xffff;
  const FILE = 1;
  const FOLDER = 2;
  const IMPLIED = 3; // a folder that only a longer name needs

  const CRC_TABLE = new Int32Array(256).map((_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c;
  });

  function crc32(bytes) {
    let c = -1;
    for (let i = 0; i < bytes.length; i++) c = CRC_TABLE[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
    return (c ^ -1) >>> 0;
  }

  // MS-DOS time and date of a local time; zip has nothing before 1980.
  function dosStamp(date) {
    const year = Math.max(1980, date.getFullYear());
    return {
      time: (date.getHours() << 11) | (date.getMinutes() << 5) | (date.getSeconds() >> 1),
      day: ((year - 1980) << 9) | ((date.getMonth() + 1) << 5) | date.getDate(),
    };
  }

  // Each name once, as it is written (a lone surrogate becomes U+FFFD), in at most 65,535 bytes,
  // and never a file where another name needs a folder: extraction stops at any of these.
  function canCarry(items) {
    const kinds = new Map();
    for (const item of items) {
      if (item.name.length > MAX16) return false;
      const text = item.folder ? item.text.slice(0, -1) : item.text;
      const key = text.isWellFormed() ? text : text.toWellFormed();
      const earlier = kinds.get(key);
      if (earlier !== undefined && !(earlier === IMPLIED && item.folder)) return false;
      kinds.set(key, item.folder ? FOLDER : FILE);
      for (let at = key.lastIndexOf('/'); at > 0; at = key.lastIndexOf('/', at - 1)) {
        const kind = kinds.get(key.slice(0, at));
        if (kind === FILE) return false;
        if (kind !== undefined) break;
        kinds.set(key.slice(0, at), IMPLIED);
      }
    }
    return true;
  }

  function encodeEntries(entries) {
    const encoder = new TextEncoder();
    return entries.map((entry) => {
      const data = entry.data || new Uint8Array(0);
      const folder = entry.name.endsWith('/');
      return { text: entry.name, name: encoder.encode(entry.name), data, crc: crc32(data), folder };
    });
  }

  // `entries`: [{ name, data }], folders ending in "/", `data` (bytes) optional. Null when a name
  // cannot be carried (see canCarry).
  function buildZip(entries, date) {
    const items = encodeEntries(entries);
    return canCarry(items) ? writeZip(items, date) : null;
  }

  function writeZip(items, date) {
    const stamp = dosStamp(date || new Date());
    let local = 0;
    let central = 0;
    for (const item of items) {
      local += 30 + item.name.length + item.data.length;
      central += 46 + item.name.length;
    }
    const zip64 = items.length >= MAX16;
    const out = new Uint8Array(local + central + (zip64 ? 76 : 0) + 22);
    const view = new DataView(out.buffer);
    let at = 0;
    const u16 = (value) => { view.setUint16(at, value, true); at += 2; };
    const u32 = (value) => { view.setUint32(at, value, true); at += 4; };
    const u64 = (value) => { u32(value % 0x100000000); u32(Math.floor(value / 0x100000000)); };
    const common = (item) => {
      u16(UTF8_FLAG); u16(0); u16(stamp.time); u16(stamp.day);
      u32(item.crc); u32(item.data.length); u32(item.data.length); u16(item.name.length); u16(0);
    };
    const offsets = [];
    for (const item of items) {
      offsets.push(at);
      u32(0x04034b50); u16(NEEDS); common(item);
      out.set(item.name, at); at += item.name.length;
      out.set(item.data, at); at += item.data.length;
    }
    items.forEach((item, i) => {
      u32(0x02014b50); u16(MADE_BY); u16(NEEDS); common(item);
      u16(0); u16(0); u16(0); u32(item.folder ? FOLDER_ATTR : FILE_ATTR); u32(offsets[i]);
      out.set(item.name, at); at += item.name.length;
    });
    if (zip64) {
      const record = at;
      u32(0x06064b50); u64(44); u16(MADE_BY); u16(NEEDS_ZIP64); u32(0); u32(0);
      u64(items.length); u64(items.length); u64(central); u64(local);
      u32(0x07064b50); u32(0); u64(record); u32(1);
    }
    const count = Math.min(items.length, MAX16);
    u32(0x06054b50); u16(0); u16(0); u16(count); u16(count); u32(central); u32(local); u16(0);
    return out;
  }

  // The plan's entries as a zip: folders and empty files, a root named "." giving its entries at the
  // top. The entry list leaves out whatever canCarry refuses, so it is not asked again.
  function buildPlanZip(root, date) {
    const names = disk.listEntries(root).entries.map((e) => ({ name: e.type === plan.FOLDER ? e.path + '/' : e.path }));
    return writeZip(encodeEntries(names), date);
  }

  return { crc32: crc32, buildZip: buildZip, buildPlanZip: buildPlanZip };
});
