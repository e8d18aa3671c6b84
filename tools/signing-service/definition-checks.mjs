// What the signing service refuses: anything the page's type editor would never send.
// Each check returns the texts that explain a refusal; an empty list means the definition may be signed.

// A step type derived from an 80-character name may be as long as the name; one typed in, 50.
export const LIMITS = Object.freeze({ name: 80, stepType: 80, icon: 2, fields: 20 });

const MEMBER_ORDER = ['id', 'version', 'name', 'description', 'category', 'icon', 'colors', 'bpmnType', 'stepType', 'form', 'license'];
const BPMN_TYPES = new Set([
  'bpmn:Task',
  'bpmn:SubProcess',
  'bpmn:StartEvent',
  'bpmn:EndEvent',
  'bpmn:IntermediateCatchEvent',
  'bpmn:IntermediateThrowEvent',
  'bpmn:ExclusiveGateway',
  'bpmn:ParallelGateway'
]);
const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;
const VERSION = /^\d+\.\d+(\.[0-9A-Za-z.-]+)?$/;
const COLOUR = /^#[0-9a-fA-F]{6}$/;
const STEP_TYPE = /^[a-z0-9-]+$/;
const FIELD_KEY = /^[A-Za-z0-9_]+$/;
const FIELD_MEMBERS = new Set(['key', 'label', 'type', 'placeholder', 'hint', 'options', 'min', 'max', 'step', 'rows']);
const FIELD_TYPES = new Set(['text', 'textarea', 'code', 'select', 'number', 'range', 'boolean', 'model-selector', 'key-value', 'image', 'list']);

const isText = (value) => typeof value === 'string';
const isObject = (value) => typeof value === 'object' && value !== null && !Array.isArray(value);
const length = (text) => text.length;

/** @param {unknown} field @param {number} n */
function fieldProblems(field, n) {
  if (!isObject(field)) return [`Field ${n} is not an object.`];
  const problems = [];
  for (const member of Object.keys(field)) {
    if (!FIELD_MEMBERS.has(member)) problems.push(`Field ${n} has the unknown member "${member}".`);
  }
  if (!isText(field.key) || !FIELD_KEY.test(field.key.trim())) problems.push(`Field ${n} key must be alphanumeric/underscore.`);
  if (!isText(field.label) || field.label.trim() === '') problems.push(`Field ${n} label is required.`);
  if (!FIELD_TYPES.has(field.type)) problems.push(`Field ${n} has an unknown type.`);
  for (const member of ['placeholder', 'hint']) {
    if (field[member] !== undefined && !isText(field[member])) problems.push(`Field ${n} ${member} must be a text.`);
  }
  for (const member of ['min', 'max', 'step', 'rows']) {
    if (field[member] !== undefined && !Number.isFinite(field[member])) problems.push(`Field ${n} ${member} must be a number.`);
  }
  const options = field.options;
  if (options !== undefined && (!Array.isArray(options) || !options.every((o) => isObject(o) && isText(o.value) && isText(o.label)))) {
    problems.push(`Field ${n} options must be a list of values with labels.`);
  }
  return problems;
}

/**
 * @param {unknown} definition the type definition sent for signing (without signature)
 * @param {ReadonlySet<string>} builtinIds ids of the built-in catalogue
 * @returns {string[]}
 */
export function definitionProblems(definition, builtinIds) {
  if (!isObject(definition)) return ['The type definition must be an object.'];
  const problems = [];
  for (const member of Object.keys(definition)) {
    if (!MEMBER_ORDER.includes(member)) problems.push(`The member "${member}" is not allowed in a user-made type.`);
  }
  const { id, version, name, description, category, icon, colors, bpmnType, stepType, form, license } = definition;
  if (!isText(id) || !UUID.test(id)) problems.push('The id must be a UUID.');
  else if (builtinIds.has(id.toLowerCase())) problems.push('The id belongs to a built-in type.');
  if (!isText(version) || !VERSION.test(version) || length(version) > 40) problems.push('The version is not a version number.');
  if (!isText(name) || name.trim() === '') problems.push('Name is required.');
  else if (length(name) > LIMITS.name) problems.push(`Name must be ${LIMITS.name} characters or fewer.`);
  if (!isText(description)) problems.push('The description must be a text.');
  if (category !== 'my') problems.push('The category must be "my".');
  if (!isText(icon) || icon === '' || length(icon) > LIMITS.icon) problems.push(`The icon must be 1 to ${LIMITS.icon} characters.`);
  if (!isObject(colors) || Object.keys(colors).some((k) => k !== 'fill' && k !== 'stroke') || !COLOUR.test(colors.fill) || !COLOUR.test(colors.stroke)) {
    problems.push('The colours must be a fill and a stroke in the form #rrggbb.');
  }
  if (!BPMN_TYPES.has(bpmnType)) problems.push('The BPMN type is not one a user-made type may have.');
  if (stepType !== undefined && (!isText(stepType) || !STEP_TYPE.test(stepType))) {
    problems.push('Step type must be lowercase letters, numbers, and hyphens only.');
  } else if (isText(stepType) && length(stepType) > LIMITS.stepType) {
    problems.push(`Step type must be ${LIMITS.stepType} characters or fewer.`);
  }
  if (!Array.isArray(form)) problems.push('The form must be a list of fields.');
  else if (form.length > LIMITS.fields) problems.push(`A type can have at most ${LIMITS.fields} form fields.`);
  else form.forEach((field, i) => problems.push(...fieldProblems(field, i + 1)));
  if (license !== 'free') problems.push('The license must be "free".');
  return problems;
}
