'use strict';
// Windows `tree /F` output of a plan, as cmd's tree.com writes it: the header, the root line "C:.",
// each folder's files (one unit inside it) before its subfolders, a spacer line after the files, CRLF
// line ends and the trailing spaces of the real output. `ascii` draws as /A does; `files: false`
// leaves the files out, as tree without /F does.

function toWindowsTree(root, { ascii = false, files = true } = {}) {
  const tee = ascii ? '+---' : '├───';
  const elbow = ascii ? '\\---' : '└───';
  const pipe = ascii ? '|   ' : '│   ';
  const lines = ['Folder PATH listing for volume OSDisk', 'Volume serial number is 7A3C-91F2', 'C:.'];
  // Folders to list, with the prefix of their lines; a plan is at most 81 levels deep.
  const work = [[root, '']];
  while (work.length) {
    const [folder, prefix] = work.pop();
    if (typeof folder === 'string') {
      lines.push(folder);
      continue;
    }
    const subfolders = folder.children.filter((c) => c.type === 'folder');
    const fileNodes = files ? folder.children.filter((c) => c.type !== 'folder') : [];
    if (fileNodes.length) {
      const lead = prefix + (subfolders.length ? pipe : '    ');
      for (const f of fileNodes) lines.push(lead + f.name);
      lines.push(lead);
    }
    // Pushed in reverse so that they come off the stack in order, each line before its folder's own.
    for (let i = subfolders.length - 1; i >= 0; i--) {
      const last = i === subfolders.length - 1;
      work.push([subfolders[i], prefix + (last ? '    ' : pipe)], [prefix + (last ? elbow : tee) + subfolders[i].name]);
    }
  }
  if (!root.children.some((c) => c.type === 'folder')) lines.push('No subfolders exist ', '');
  return lines.join('\r\n') + '\r\n';
}

module.exports = { toWindowsTree };
