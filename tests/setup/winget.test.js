'use strict';
// The winget manifests the build makes: the three files of a multi-file manifest (version, installer and
// default locale) in the package repository's folder layout, checked against the required fields and
// the types, patterns and value lists of the Windows Package Manager's schema 1.6.0 as documented, and
// against what they state about the built setup program.
const test = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const YAML = require('yaml');
const { SETUP_EXE } = require('./lib/setup-wine.js');
const { VERSION } = require('../lib/version.js');
const { WIN_BUILD_DIR } = require('../lib/wine.js');

const ID = 'Quenmoor.Nestwork';
const FOLDER = path.join(WIN_BUILD_DIR, 'winget', 'manifests', 'q', 'Quenmoor', 'Nestwork', VERSION);

// The schema's field rules, as its documentation gives them (manifest.*.1.6.0.json).
const ID_PATTERN = /^[^.\s\\/:*?"<>|\x01-\x1f]{1,32}(\.[^.\s\\/:*?"<>|\x01-\x1f]{1,32}){1,7}$/;
const VERSION_PATTERN = /^[^\\/:*?"<>|\x01-\x1f]+$/;
const LOCALE_PATTERN = /^([a-zA-Z]{2,3}|[iI]-[a-zA-Z]+|[xX]-[a-zA-Z]{1,8})(-[a-zA-Z]{1,8})*$/;
// Three numbers of 0 to 65535.
const SEGMENT = '(0|[1-9][0-9]{0,3}|[1-5][0-9]{4}|6[0-4][0-9]{3}|65[0-4][0-9]{2}|655[0-2][0-9]|6553[0-5])';
const MANIFEST_VERSION_PATTERN = new RegExp(`^${SEGMENT}(\\.${SEGMENT}){2}$`);
const URL_PATTERN = /^([Hh][Tt][Tt][Pp][Ss]?):\/\/.+$/;
const SHA256_PATTERN = /^[A-Fa-f0-9]{64}$/;
const RETURN_RESPONSES = ['packageInUse', 'packageInUseByApplication', 'installInProgress', 'fileInUse',
  'missingDependency', 'diskFull', 'insufficientMemory', 'invalidParameter', 'noNetwork', 'contactSupport',
  'rebootRequiredToFinish', 'rebootRequiredForInstall', 'rebootInitiated', 'cancelledByUser', 'alreadyInstalled',
  'downgrade', 'blockedByPolicy', 'systemNotSupported', 'custom'];

const text = (rules = {}) => ({ type: 'string', ...rules });
const list = (item, rules = {}) => ({ type: 'array', item, ...rules });
const record = (fields, required = []) => ({ type: 'object', fields, required });
const common = {
  PackageIdentifier: text({ pattern: ID_PATTERN, maxLength: 128 }),
  PackageVersion: text({ pattern: VERSION_PATTERN, maxLength: 128 }),
  ManifestVersion: text({ pattern: MANIFEST_VERSION_PATTERN }),
};
const tag = text({ minLength: 1, maxLength: 40 });
const SCHEMAS = {
  version: record({
    ...common, DefaultLocale: text({ pattern: LOCALE_PATTERN, maxLength: 20 }), ManifestType: text({ const: 'version' }),
  }, ['PackageIdentifier', 'PackageVersion', 'DefaultLocale', 'ManifestType', 'ManifestVersion']),
  installer: record({
    ...common,
    InstallerType: text({ enum: ['msix', 'msi', 'appx', 'exe', 'zip', 'inno', 'nullsoft', 'wix', 'burn', 'pwa', 'portable'] }),
    Scope: text({ enum: ['user', 'machine'] }),
    InstallModes: list(text({ enum: ['interactive', 'silent', 'silentWithProgress'] }), { maxItems: 3, unique: true }),
    InstallerSwitches: record(Object.fromEntries(['Silent', 'SilentWithProgress', 'Interactive', 'InstallLocation', 'Log',
      'Upgrade'].map((name) => [name, text({ minLength: 1, maxLength: 512 })]))),
    ExpectedReturnCodes: list(record({
      InstallerReturnCode: { type: 'integer', minimum: -2147483648, maximum: 4294967295, not: 0 },
      ReturnResponse: text({ enum: RETURN_RESPONSES }),
    }), { maxItems: 128 }),
    UpgradeBehavior: text({ enum: ['install', 'uninstallPrevious', 'deny'] }),
    ElevationRequirement: text({ enum: ['elevationRequired', 'elevationProhibited', 'elevatesSelf'] }),
    AppsAndFeaturesEntries: list(record({
      DisplayName: text({ minLength: 1, maxLength: 256 }),
      Publisher: text({ minLength: 1, maxLength: 256 }),
      DisplayVersion: text({ minLength: 1, maxLength: 128 }),
    }), { maxItems: 128, unique: true }),
    Installers: list(record({
      Architecture: text({ enum: ['x86', 'x64', 'arm', 'arm64', 'neutral'] }),
      InstallerUrl: text({ pattern: URL_PATTERN, maxLength: 2048 }),
      InstallerSha256: text({ pattern: SHA256_PATTERN }),
    }, ['Architecture', 'InstallerUrl', 'InstallerSha256']), { minItems: 1, maxItems: 1024 }),
    ManifestType: text({ const: 'installer' }),
  }, ['PackageIdentifier', 'PackageVersion', 'Installers', 'ManifestType', 'ManifestVersion']),
  defaultLocale: record({
    ...common,
    PackageLocale: text({ pattern: LOCALE_PATTERN, maxLength: 20 }),
    Publisher: text({ minLength: 2, maxLength: 256 }),
    PackageName: text({ minLength: 2, maxLength: 256 }),
    License: text({ minLength: 3, maxLength: 512 }),
    ShortDescription: text({ minLength: 3, maxLength: 256 }),
    Description: text({ minLength: 3, maxLength: 10000 }),
    Moniker: tag,
    Tags: list(tag, { maxItems: 16, unique: true }),
    ManifestType: text({ const: 'defaultLocale' }),
  }, ['PackageIdentifier', 'PackageVersion', 'PackageLocale', 'Publisher', 'PackageName', 'License',
    'ShortDescription', 'ManifestType', 'ManifestVersion']),
};

const typeOf = (value) => (Array.isArray(value) ? 'array' : Number.isInteger(value) ? 'integer' : value === null ? 'null' : typeof value);

// Every way `value` breaks `rule`, as "where: what" texts. Fields the rules do not know are reported too:
// the schema has more, but these manifests use none of them.
function problems(value, rule, where) {
  if (typeOf(value) !== rule.type) return [`${where}: ${typeOf(value)}, not ${rule.type}`];
  const found = [];
  const check = (ok, what) => { if (!ok) found.push(`${where}: ${what}`); };
  if (rule.type === 'string') {
    if (rule.pattern) check(rule.pattern.test(value), `does not match ${rule.pattern}`);
    if (rule.minLength !== undefined) check(value.length >= rule.minLength, `shorter than ${rule.minLength}`);
    if (rule.maxLength !== undefined) check(value.length <= rule.maxLength, `longer than ${rule.maxLength}`);
    if (rule.enum) check(rule.enum.includes(value), `not one of ${rule.enum.join(', ')}`);
    if (rule.const) check(value === rule.const, `not ${rule.const}`);
  } else if (rule.type === 'integer') {
    check(value >= rule.minimum && value <= rule.maximum && value !== rule.not, 'out of range');
  } else if (rule.type === 'array') {
    if (rule.minItems !== undefined) check(value.length >= rule.minItems, `fewer than ${rule.minItems} items`);
    if (rule.maxItems !== undefined) check(value.length <= rule.maxItems, `more than ${rule.maxItems} items`);
    if (rule.unique) check(new Set(value.map((v) => JSON.stringify(v))).size === value.length, 'items repeat');
    value.forEach((item, i) => found.push(...problems(item, rule.item, `${where}[${i}]`)));
  } else if (rule.type === 'object') {
    for (const name of rule.required) check(name in value, `${name} is required`);
    for (const [name, field] of Object.entries(value)) {
      if (rule.fields[name]) found.push(...problems(field, rule.fields[name], `${where}.${name}`));
      else found.push(`${where}.${name}: not a field these rules know`);
    }
  }
  return found;
}

const read = (file) => YAML.parse(fs.readFileSync(path.join(FOLDER, file), 'utf8'));
const MANIFESTS = { version: `${ID}.yaml`, installer: `${ID}.installer.yaml`, defaultLocale: `${ID}.locale.en-US.yaml` };

test('the three manifests are valid for their schema and name this version', () => {
  assert.deepEqual(fs.readdirSync(FOLDER).sort(), Object.values(MANIFESTS).sort());
  for (const [type, file] of Object.entries(MANIFESTS)) {
    const manifest = read(file);
    assert.deepEqual(problems(manifest, SCHEMAS[type], file), []);
    assert.equal(manifest.ManifestType, type);
    assert.deepEqual([manifest.PackageIdentifier, manifest.PackageVersion, manifest.ManifestVersion], [ID, VERSION, '1.6.0']);
  }
  assert.equal(read(MANIFESTS.version).DefaultLocale, read(MANIFESTS.defaultLocale).PackageLocale);
});

test('the rules find what a broken manifest gets wrong', () => {
  const installer = read(MANIFESTS.installer);
  const cases = [
    [{ ...installer, Installers: [] }, 'installer.Installers: fewer than 1 items'],
    [{ ...installer, Installers: [{ ...installer.Installers[0], InstallerSha256: 'abc' }] },
      `installer.Installers[0].InstallerSha256: does not match ${SHA256_PATTERN}`],
    [{ ...installer, Scope: 'everyone' }, 'installer.Scope: not one of user, machine'],
    [(({ PackageVersion, ...rest }) => rest)(installer), 'installer: PackageVersion is required'],
    [{ ...installer, InstallerSwitches: { Silent: 3 } }, 'installer.InstallerSwitches.Silent: integer, not string'],
  ];
  for (const [manifest, problem] of cases) assert.deepEqual(problems(manifest, SCHEMAS.installer, 'installer'), [problem]);
});

test('the installer manifest describes the built setup program and its switches', () => {
  const installer = read(MANIFESTS.installer);
  const [only] = installer.Installers;
  const digest = crypto.createHash('sha256').update(fs.readFileSync(SETUP_EXE)).digest('hex');
  assert.equal(only.InstallerSha256.toLowerCase(), digest);
  assert.match(only.InstallerUrl, new RegExp(`/${VERSION.replace(/\./g, '\\.')}/Nestwork-Setup\\.exe$`));
  assert.deepEqual([installer.InstallerType, installer.Scope, only.Architecture], ['exe', 'user', 'x64']);
  assert.deepEqual(installer.InstallerSwitches, { Silent: '/S', SilentWithProgress: '/S' });
  assert.deepEqual(installer.ExpectedReturnCodes, [{ InstallerReturnCode: 2, ReturnResponse: 'installInProgress' }]);
  assert.deepEqual(installer.AppsAndFeaturesEntries, [{ DisplayName: 'Nestwork', Publisher: 'Quenmoor', DisplayVersion: VERSION }]);
  const locale = read(MANIFESTS.defaultLocale);
  assert.deepEqual([locale.PackageName, locale.Publisher, locale.License], ['Nestwork', 'Quenmoor', 'Proprietary']);
});
