// What a user-made type may hold. The type editor validates with these rules, the forms use them
// to decide which keys they may write, and the signing service signs only what passes them.
// Plain ESM, like canonical-json.js, so that the page and the service load this very file.
import { isUuid } from './uuid-text.js';

export const NAME_LIMIT = 80;
export const ICON_LIMIT = 2;
/** For a typed step type; one derived from the name may be as long as the name. */
export const STEP_TYPE_LIMIT = 50;
export const FIELD_LIMIT = 20;

export const BPMN_TYPE_CHOICES = Object.freeze([
  { label: 'Task', value: 'bpmn:Task' },
  { label: 'Sub-Process', value: 'bpmn:SubProcess' },
  { label: 'Start Event', value: 'bpmn:StartEvent' },
  { label: 'End Event', value: 'bpmn:EndEvent' },
  { label: 'Intermediate Catch Event', value: 'bpmn:IntermediateCatchEvent' },
  { label: 'Intermediate Throw Event', value: 'bpmn:IntermediateThrowEvent' },
  { label: 'Exclusive Gateway', value: 'bpmn:ExclusiveGateway' },
  { label: 'Parallel Gateway', value: 'bpmn:ParallelGateway' }
]);

export const FIELD_TYPE_CHOICES = Object.freeze([
  { label: 'Text', value: 'text' },
  { label: 'Textarea', value: 'textarea' },
  { label: 'Code', value: 'code' },
  { label: 'Select', value: 'select' },
  { label: 'Number', value: 'number' },
  { label: 'Range', value: 'range' },
  { label: 'Boolean', value: 'boolean' },
  { label: 'List', value: 'list' }
]);

/** The members of a user-made definition, in the order it is sent and stored. */
export const DEFINITION_MEMBERS = Object.freeze(['id', 'version', 'name', 'description', 'category', 'icon', 'colors', 'bpmnType', 'stepType', 'form', 'license']);

const BPMN_TYPES = new Set(BPMN_TYPE_CHOICES.map((choice) => choice.value));
const FIELD_TYPES = new Set(FIELD_TYPE_CHOICES.map((choice) => choice.value));
// A row the dialog copies from an edited type passes its other members on unchanged.
const ROW_TEXTS = ['placeholder', 'hint'];
const ROW_NUMBERS = ['min', 'max', 'step', 'rows'];
const ROW_MEMBERS = new Set(['key', 'label', 'type', ...ROW_TEXTS, 'options', ...ROW_NUMBERS]);

const VERSION = /^\d+\.\d+(\.[0-9A-Za-z.-]+)?$/;
const COLOUR = /^#[0-9a-fA-F]{6}$/;
const STEP_TYPE = /^[a-z0-9-]+$/;
const KEY_CHARACTERS = /^[A-Za-z0-9_]+$/;
// C0 and C1 controls, and the Unicode line and paragraph separators.
const CONTROL = /[\u0000-\u001f\u007f-\u009f\u2028\u2029]/;

/**
 * The version an edit of a user-made type gets: 1.0.0 → 1.0.1, 1.0.9 → 1.0.10, 1.0.7-beta → 1.0.8;
 * anything else stays as it is.
 * @param {string} version
 * @returns {string}
 */
export function bumpPatchVersion(version) {
  const parts = version.split('.');
  if (parts.length !== 3) return version;
  const patch = /^\d+/.exec(parts[2]);
  if (!patch) return version;
  return `${parts[0]}.${parts[1]}.${BigInt(patch[0]) + 1n}`;
}

// The properties that the document format gives an element and that a form must never write:
// its id, references, child elements, lists and values that are not text (which a text field
// would corrupt: `incoming` written as a text drops the real connections). Text properties such
// as `name`, `text` and the package's own form attributes (`notes` and the rest) stay open to
// forms, as the built-in forms use them. A test derives this table from the document schema.
const BASE_ELEMENT = ['id', 'documentation', 'extensionDefinitions', 'extensionElements'];
const FLOW_ELEMENT = [...BASE_ELEMENT, 'auditing', 'monitoring', 'categoryValueRef'];
const FLOW_NODE = [...FLOW_ELEMENT, 'incoming', 'outgoing', 'lanes'];
const INTERACTION_NODE = ['incomingConversationLinks', 'outgoingConversationLinks'];
const ACTIVITY = [
  ...FLOW_NODE, 'isForCompensation', 'default', 'ioSpecification', 'boundaryEventRefs', 'properties',
  'dataInputAssociations', 'dataOutputAssociations', 'startQuantity', 'resources', 'completionQuantity', 'loopCharacteristics'
];
const EVENT = [...FLOW_NODE, ...INTERACTION_NODE, 'properties'];
const CATCH_EVENT = [...EVENT, 'parallelMultiple', 'dataOutputs', 'dataOutputAssociations', 'outputSet', 'eventDefinitions', 'eventDefinitionRef'];
const THROW_EVENT = [...EVENT, 'dataInputs', 'dataInputAssociations', 'inputSet', 'eventDefinitions', 'eventDefinitionRef'];
const GATEWAY = [...FLOW_NODE, 'gatewayDirection'];

/** By BPMN type, the element's own properties that no form field may name. */
export const ELEMENT_PROPERTIES = Object.freeze({
  'bpmn:Task': [...ACTIVITY, ...INTERACTION_NODE],
  'bpmn:SubProcess': [...ACTIVITY, ...INTERACTION_NODE, 'laneSets', 'flowElements', 'triggeredByEvent', 'artifacts'],
  'bpmn:StartEvent': [...CATCH_EVENT, 'isInterrupting'],
  'bpmn:EndEvent': THROW_EVENT,
  'bpmn:IntermediateCatchEvent': CATCH_EVENT,
  'bpmn:IntermediateThrowEvent': THROW_EVENT,
  'bpmn:ExclusiveGateway': [...GATEWAY, 'default'],
  'bpmn:ParallelGateway': GATEWAY,
  'bpmn:TextAnnotation': BASE_ELEMENT,
  'bpmn:DataStoreReference': [...FLOW_ELEMENT, 'itemSubjectRef', 'dataState', 'dataStoreRef'],
  'bpmn:Group': [...BASE_ELEMENT, 'categoryValueRef']
});

/**
 * By BPMN type, the text properties that the document format gives an element. A field may name
 * one only when its values are texts: a number or a switch in `name` breaks the drawing of the
 * element and every command after it.
 */
export const TEXT_PROPERTIES = Object.freeze({
  'bpmn:Task': ['name'],
  'bpmn:SubProcess': ['name'],
  'bpmn:StartEvent': ['name'],
  'bpmn:EndEvent': ['name'],
  'bpmn:IntermediateCatchEvent': ['name'],
  'bpmn:IntermediateThrowEvent': ['name'],
  'bpmn:ExclusiveGateway': ['name'],
  'bpmn:ParallelGateway': ['name'],
  'bpmn:TextAnnotation': ['text', 'textFormat'],
  'bpmn:DataStoreReference': ['name'],
  'bpmn:Group': []
});

/** The field types whose values are texts. */
export const TEXT_FIELD_TYPES = Object.freeze(['text', 'textarea', 'code', 'select', 'model-selector', 'image']);

/**
 * Names no form may write on any element: the step type, which selects the element's type; `di`,
 * which the modeler takes as the element's drawing; `__proto__`, which an object cannot hold.
 */
const ALWAYS_RESERVED = ['stepType', 'di', '__proto__'];

/** @param {unknown} value @returns {value is string} */
const isText = (value) => typeof value === 'string';
/** @param {unknown} value @returns {value is Record<string, unknown>} */
const isRecord = (value) => typeof value === 'object' && value !== null && !Array.isArray(value);
/** @param {string} text */
const hasBlanksAround = (text) => text !== text.trim();

/** @param {string | undefined} bpmnType */
function reservedKeys(bpmnType) {
  const own = Object.hasOwn(ELEMENT_PROPERTIES, bpmnType ?? '') ? ELEMENT_PROPERTIES[/** @type {keyof typeof ELEMENT_PROPERTIES} */ (bpmnType)] : BASE_ELEMENT;
  return new Set([...own, ...ALWAYS_RESERVED]);
}

/** @param {string | undefined} bpmnType @returns {readonly string[]} */
function textProperties(bpmnType) {
  return Object.hasOwn(TEXT_PROPERTIES, bpmnType ?? '') ? TEXT_PROPERTIES[/** @type {keyof typeof TEXT_PROPERTIES} */ (bpmnType)] : [];
}

/**
 * Why `key` cannot be the key of a `fieldType` field on an element of `bpmnType`, as the end of
 * a sentence that begins "Field <n> key"; null when it can. A key is an XML name of ASCII
 * letters, digits and "_", so that it can stand as an attribute, and names none of the element's
 * own properties but its texts, and those only for a field of texts. Without `fieldType` only
 * the key itself is judged.
 * @param {unknown} key
 * @param {string | undefined} bpmnType
 * @param {unknown} [fieldType]
 * @returns {string | null}
 */
export function fieldKeyProblem(key, bpmnType, fieldType) {
  if (!isText(key) || key.trim() === '') return 'is required.';
  if (!KEY_CHARACTERS.test(key)) return 'must be alphanumeric/underscore.';
  if (/^[0-9]/.test(key)) return 'must not begin with a digit.';
  if (/^xml/i.test(key)) return 'must not begin with "xml".';
  if (reservedKeys(bpmnType).has(key)) return `"${key}" names a property the element already has.`;
  if (fieldType !== undefined && textProperties(bpmnType).includes(key) && !TEXT_FIELD_TYPES.includes(/** @type {string} */ (fieldType)))
    return `"${key}" names a text of the element: only a text, textarea, code or select field can hold it.`;
  return null;
}

/**
 * Whether a form may write the attribute `key` on an element of `bpmnType` (from a field of
 * `fieldType`, when given). A stored type made before these rules may still carry a key that
 * fails them: its field is shown, never written.
 * @param {string} key
 * @param {string | undefined} bpmnType
 * @param {string} [fieldType]
 */
export function isWritableKey(key, bpmnType, fieldType) {
  return fieldKeyProblem(key, bpmnType, fieldType) === null;
}

/** "My Custom Type!" → "my-custom-type"; "Ärger" → "rger". @param {string} name */
export function slugOf(name) {
  return name
    .trim()
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-/, '')
    .replace(/-$/, '');
}

/** The step type entered, trimmed, or else the slug of the name. @param {{ name: string, stepType: string }} values */
export function effectiveStepType(values) {
  return values.stepType.trim() || slugOf(values.name);
}

/** @param {unknown} options */
function optionsProblem(options) {
  const valid = Array.isArray(options) && options.every((o) => isRecord(o) && Object.keys(o).every((k) => k === 'value' || k === 'label') && isText(o.value) && isText(o.label));
  return valid ? null : 'options must be a list of values with labels.';
}

/**
 * What is wrong with one form row, in the order the editor tells it.
 * @param {unknown} row
 * @param {number} n the row's number, counted from 1
 * @param {string | undefined} bpmnType
 * @returns {string[]}
 */
export function rowProblems(row, n, bpmnType) {
  if (!isRecord(row)) return [`Field ${n} is not a field.`];
  const problems = [];
  const keyProblem = fieldKeyProblem(row.key, bpmnType, row.type);
  if (keyProblem) problems.push(`Field ${n} key ${keyProblem}`);
  if (!isText(row.label) || row.label.trim() === '') problems.push(`Field ${n} label is required.`);
  if (!isText(row.type) || !FIELD_TYPES.has(row.type)) problems.push(`Field ${n} type must be one of the listed types.`);
  for (const member of Object.keys(row)) {
    if (!ROW_MEMBERS.has(member)) problems.push(`Field ${n} has the unknown member "${member}".`);
  }
  for (const member of ROW_TEXTS) {
    if (row[member] !== undefined && !isText(row[member])) problems.push(`Field ${n} ${member} must be a text.`);
  }
  for (const member of ROW_NUMBERS) {
    if (row[member] !== undefined && !Number.isFinite(row[member])) problems.push(`Field ${n} ${member} must be a number.`);
  }
  const options = row.options === undefined ? null : optionsProblem(row.options);
  if (options) problems.push(`Field ${n} ${options}`);
  return problems;
}

/** @param {unknown} name @returns {string | null} */
function nameProblem(name) {
  if (!isText(name) || name.trim() === '') return 'Name is required.';
  if (name.trim().length > NAME_LIMIT) return `Name must be ${NAME_LIMIT} characters or fewer.`;
  if (CONTROL.test(name)) return 'Name must not contain control characters or line breaks.';
  return null;
}

/** @param {unknown} icon @returns {string | null} */
function iconProblem(icon) {
  if (!isText(icon) || CONTROL.test(icon)) return 'Icon must not contain control characters or line breaks.';
  if (icon.trim().length > ICON_LIMIT) return `Icon must be at most ${ICON_LIMIT} characters.`;
  return null;
}

/** @param {unknown} fill @param {unknown} stroke @returns {string | null} */
function coloursProblem(fill, stroke) {
  return isText(fill) && COLOUR.test(fill) && isText(stroke) && COLOUR.test(stroke) ? null : 'Colours must be of the form #rrggbb.';
}

/** @param {unknown} bpmnType @returns {string | null} */
function bpmnTypeProblem(bpmnType) {
  return isText(bpmnType) && BPMN_TYPES.has(bpmnType) ? null : 'BPMN type must be one of the listed types.';
}

/**
 * The type editor's verdict on what the user entered: the first rule broken, or null.
 * @param {{ name: string, description: string, icon: string, fill: string, stroke: string, bpmnType: string, stepType: string, rows: unknown[] }} values
 * @returns {string | null}
 */
export function editorProblem(values) {
  const first = nameProblem(values.name);
  if (first) return first;
  if (values.stepType !== '') {
    if (!STEP_TYPE.test(values.stepType)) return 'Step type must be lowercase letters, numbers, and hyphens only.';
    if (values.stepType.length > STEP_TYPE_LIMIT) return `Step type must be ${STEP_TYPE_LIMIT} characters or fewer.`;
  }
  const look = iconProblem(values.icon) ?? coloursProblem(values.fill, values.stroke) ?? bpmnTypeProblem(values.bpmnType);
  if (look) return look;
  if (values.rows.length > FIELD_LIMIT) return `A type can have at most ${FIELD_LIMIT} form fields.`;
  for (const [i, row] of values.rows.entries()) {
    const [problem] = rowProblems(row, i + 1, values.bpmnType);
    if (problem) return problem;
  }
  return null;
}

/**
 * The signing service's verdict on a definition sent for signing: every way in which it is not
 * one that the type editor makes (id and version aside, which the editor makes itself).
 * @param {unknown} definition
 * @param {ReadonlySet<string>} builtinIds ids of the built-in catalogue, in lower case
 * @returns {string[]}
 */
export function definitionProblems(definition, builtinIds) {
  if (!isRecord(definition)) return ['The type definition must be an object.'];
  const problems = [];
  for (const member of Object.keys(definition)) {
    if (!DEFINITION_MEMBERS.includes(member)) problems.push(`The member "${member}" is not allowed in a user-made type.`);
  }
  const { id, version, name, description, category, icon, colors, bpmnType, stepType, form, license } = definition;
  if (!isUuid(id)) problems.push('The id must be a UUID.');
  else if (builtinIds.has(id.toLowerCase())) problems.push('The id belongs to a built-in type.');
  if (!isText(version) || !VERSION.test(version) || version.length > 40) problems.push('The version is not a version number.');
  const named = nameProblem(name);
  if (named) problems.push(named);
  else if (hasBlanksAround(/** @type {string} */ (name))) problems.push('The name must not begin or end with blanks.');
  if (!isText(description) || hasBlanksAround(description)) problems.push('The description must be a text without blanks around it.');
  if (category !== 'my') problems.push('The category must be "my".');
  const iconed = iconProblem(icon);
  if (iconed) problems.push(iconed);
  else if (icon === '' || hasBlanksAround(/** @type {string} */ (icon))) problems.push('The icon must be 1 or 2 characters without blanks around them.');
  if (!isRecord(colors) || Object.keys(colors).some((k) => k !== 'fill' && k !== 'stroke')) problems.push('The colours must hold a fill and a stroke.');
  else {
    const coloured = coloursProblem(colors.fill, colors.stroke);
    if (coloured) problems.push(coloured);
  }
  const typed = bpmnTypeProblem(bpmnType);
  if (typed) problems.push(typed);
  problems.push(...stepTypeProblems(stepType, name));
  if (!Array.isArray(form)) problems.push('The form must be a list of fields.');
  else if (form.length > FIELD_LIMIT) problems.push(`A type can have at most ${FIELD_LIMIT} form fields.`);
  else form.forEach((row, i) => problems.push(...rowProblems(row, i + 1, isText(bpmnType) ? bpmnType : undefined)));
  if (license !== 'free') problems.push('The license must be "free".');
  return problems;
}

/**
 * A step type is one typed (up to 50 characters) or the slug of the name (as long as it comes);
 * it is left out only when the name has no slug.
 * @param {unknown} stepType @param {unknown} name
 */
function stepTypeProblems(stepType, name) {
  const slug = isText(name) ? slugOf(name) : '';
  if (stepType === undefined) return slug === '' ? [] : ['The step type is missing: the name gives one.'];
  if (!isText(stepType) || !STEP_TYPE.test(stepType)) return ['Step type must be lowercase letters, numbers, and hyphens only.'];
  if (stepType.length > STEP_TYPE_LIMIT && stepType !== slug) return [`Step type must be ${STEP_TYPE_LIMIT} characters or fewer.`];
  return [];
}
