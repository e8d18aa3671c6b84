// The documentation the Help panel shows, by help key: what each kind of element is for, how the
// AI reads it, and one note per field of its form, in form order.

export interface HelpFieldNote {
  label: string;
  description: string;
}

export interface HelpEntry {
  icon: string;
  title: string;
  description: string;
  fields: HelpFieldNote[];
}

const note = (label: string, description: string): HelpFieldNote => ({ label, description });

const name = (description: string) => note('Name', description);
const notes = (description: string) => note('Notes', description);
const describe = (description: string) => note('Description', description);
const owner = (example: string) => note('Owner', `The person accountable for it (e.g. ${example}).`);

const LOW_MEDIUM_HIGH = 'Low, Medium, or High';
const MOSCOW = "MoSCoW priority: Must Have, Should Have, Could Have, or Won't Have (not this time).";
const AUTH_SCHEMES = 'None, Bearer Token, API Key, OAuth 2.0, or Basic Auth';
const KEY_VALUE_TYPES = 'str, int, float, bool, date, datetime, list, or dict';

export const helpEntries: Readonly<Record<string, HelpEntry>> = {
  workflow: {
    icon: '⬡',
    title: 'Diagram',
    description:
      'The top-level container for your AI process. It defines the overall goal and metadata that frames every step inside it. The AI uses the diagram description to understand the high-level intent before executing any steps.',
    fields: [
      name('The human-readable name of the diagram, shown in the diagram title.'),
      note('Version', 'A version string (e.g. 1.0) used to track changes over time.'),
      describe(
        'A plain-language explanation of what this diagram achieves. The AI reads this to guide its overall execution strategy.'
      )
    ]
  },

  step: {
    icon: '□',
    title: 'Task',
    description:
      "A generic work item or activity in the workflow. Use it when a step doesn't fit a more specific type. The AI will execute the task based on its name and description.",
    fields: [
      name('A short label identifying what this task does.'),
      describe('Instructions describing what should happen at this step. Be specific about inputs, outputs, and intent.')
    ]
  },

  context: {
    icon: '◎',
    title: 'Context',
    description:
      'Background knowledge, grounding data, or reference material that informs downstream steps. Does not produce output itself — it shapes how the AI reasons about the workflow.',
    fields: [
      name('A short label for this piece of context.'),
      note(
        'Source',
        'Where this context comes from: Manual (typed directly), File, URL, Database, API, or Previous Step (output from an upstream element).'
      ),
      note(
        'Format',
        'The data format: Text, JSON, Markdown, CSV, Code, or HTML. Helps the AI parse and use the content correctly.'
      ),
      note(
        'Scope',
        'Global means this context applies to all steps in the workflow. Local means it only applies to steps directly connected to this element.'
      ),
      note(
        'Content',
        'The actual grounding data — facts, reference material, constraints, or background the AI should keep in mind.'
      ),
      notes('Describe what this context provides and how downstream steps should use it.')
    ]
  },

  dependency: {
    icon: '⊞',
    title: 'Dependency',
    description:
      'An external library, package, service, or resource the project relies on. The AI treats it as part of the environment: it works with the package and version given here instead of guessing, and keeps the license in mind when it suggests code.',
    fields: [
      name('A short, readable label for the dependency (e.g. HTTP client).'),
      note(
        'Package',
        'The exact identifier the package manager knows it by (e.g. axios, requests, org.postgresql:postgresql).'
      ),
      note(
        'Version',
        'The version or version range in use (e.g. ^1.6.0 or 2.31.0), so that generated code matches the installed API.'
      ),
      note(
        'Type',
        'How the project depends on it: Runtime (needed in production), Dev (build and test tooling only), Peer (expected to be provided by the host project), or Optional (used when present).'
      ),
      note('License', 'The license it is distributed under (e.g. MIT, Apache-2.0, GPL-3.0). Check it before you ship.'),
      note(
        'Purpose',
        'What the project uses it for. Helps the AI decide when this dependency is the right tool and when it is not.'
      ),
      notes('Anything to watch out for: known issues, pinned versions, planned upgrades, or alternatives under consideration.')
    ]
  },

  issue: {
    icon: '✕',
    title: 'Issue',
    description:
      'A bug, defect, or blocker that needs to be tracked and resolved. The AI uses the reproduction steps and the gap between expected and actual behaviour to find the cause, and the severity to judge how urgently to act.',
    fields: [
      note('Title', 'A short summary of the problem (e.g. Save button does nothing).'),
      note(
        'Type',
        'What kind of issue this is: Bug (something is broken), Enhancement (an improvement), Blocker (stops other work), or Question (needs an answer).'
      ),
      note('Severity', 'How serious the impact is: Critical, High, Medium, or Low.'),
      note('Status', "Where the issue stands: Open, In Progress, Resolved, Closed, or Won't Fix."),
      note(
        'Steps to Reproduce',
        'The exact steps that make the problem appear, in order (e.g. 1. Open a diagram 2. Press Save).'
      ),
      note('Expected', 'What should happen when the steps are followed.'),
      note('Actual', 'What happens instead, including any error message word for word.'),
      note('Assignee', 'The person responsible for resolving the issue (e.g. Alex).'),
      notes('Further detail: environment, logs, workarounds, or related issues.')
    ]
  },

  model: {
    icon: '▦',
    title: 'Model',
    description:
      'A data schema or structured type. It documents the shape of the data that flows through the system, so the AI can produce, validate, and transform data that matches it exactly.',
    fields: [
      name('The name of the entity or data type (e.g. Customer, Order).'),
      note(
        'Format',
        'The notation the model is written in: TypeScript, JSON Schema, SQL, Protobuf, Avro, or Plain. The AI uses it when it generates matching code or definitions.'
      ),
      describe('What this data represents and where it is used. Mention any constraints the properties alone do not show.'),
      note(
        'Properties',
        `The fields of the model, each with a name and a type (${KEY_VALUE_TYPES}). Add one row per field with + Add Property.`
      )
    ]
  },

  rule: {
    icon: '≡',
    title: 'Rule',
    description:
      'A constraint, policy, or business rule the AI must respect throughout the workflow. The AI checks its work against every rule in scope; priority and enforcement tell it how strictly to apply each one and which wins when two conflict.',
    fields: [
      name('A short label for the rule (e.g. No personal data in output).'),
      note(
        'Scope',
        'Global means the rule applies to all steps in the workflow. Local means it only applies to steps directly connected to this element.'
      ),
      note(
        'Priority',
        'How important the rule is compared with others: Critical, High, Medium, or Low. The higher priority wins when rules conflict.'
      ),
      note(
        'Enforcement',
        'How strictly the AI must follow it: Hard constraint (never violate), Soft guideline (prefer to follow), or Best effort (apply when possible).'
      ),
      note('Rule', 'The rule itself, stated so that it can be checked (e.g. Never include customer names in generated text).')
    ]
  },

  persona: {
    icon: '◉',
    title: 'Persona',
    description:
      'A research-based user archetype that represents a segment of your audience. The AI takes the persona’s point of view when it writes, reviews, or prioritises the Stories, Features, and Journeys connected to it.',
    fields: [
      name('A memorable name for the archetype (e.g. Busy Operations Manager).'),
      note(
        'Role',
        'The persona’s job title or role (e.g. Operations Manager). Draw connections from this element to Stories, Features, and Journeys to link them to this persona.'
      ),
      note('Age Range', 'The typical age band of the people this persona stands for (e.g. 35–45).'),
      note('Goals', 'What this person is trying to achieve, in their own terms.'),
      note('Frustrations', 'What gets in their way today: pain points, blockers, and the workarounds they rely on.'),
      note('Behaviours', 'How they work day to day: the tools, habits, and circumstances that shape what they do.'),
      note('Quote', 'A short line in the persona’s own voice that sums up their attitude (e.g. “I need answers, not dashboards.”).'),
      notes('Research sources, sample size, or anything else worth knowing about this persona.')
    ]
  },

  skill: {
    icon: '✦',
    title: 'Skill',
    description:
      'An autonomous capability the AI can invoke when it judges the situation calls for it. Unlike a tool, a skill describes behaviour rather than code: the AI reads the trigger to decide when to use it and the examples to learn how.',
    fields: [
      name('A short label for the capability (e.g. Summarise long documents).'),
      describe('What the AI can do with this skill and what a good result looks like.'),
      note('Trigger', 'The situation in which the AI should use the skill (e.g. When the user shares a long document).'),
      note(
        'Examples',
        'Sample requests that should invoke the skill, one per line (e.g. “Give me the key points of this report.”).'
      )
    ]
  },

  story: {
    icon: '✎',
    title: 'Story',
    description:
      'A user story that describes a desired outcome from a persona’s point of view. The AI uses the story to understand who needs what and why, and the acceptance criteria to judge when the work is done.',
    fields: [
      note('Title', 'A short name for the story (e.g. Export a report as PDF).'),
      note(
        'Persona',
        'Who the story is for. Type the name of a Persona, or draw a connection from a Persona element on the canvas to this Story.'
      ),
      note('Story', 'The story itself, in the form: As a [persona], I want [goal] so that [reason].'),
      note('Priority', MOSCOW),
      note('Status', 'Where the story is in delivery: Backlog, Ready, In Progress, Done, or Rejected.'),
      note(
        'Acceptance Criteria',
        'The conditions that must hold for the story to be accepted, ideally as Given …, when …, then … statements.'
      ),
      note('Story Points', 'A relative estimate of effort (e.g. 1, 2, 3, 5, 8), agreed by the team.')
    ]
  },

  test: {
    icon: '✓',
    title: 'Test',
    description:
      'A test case or verification condition. It records what is tested, how to run it, and what counts as a pass, so the AI can carry out the check, compare the outcome, or write the automated test.',
    fields: [
      name('What the test verifies, in a few words (e.g. Login rejects a wrong password).'),
      note('Type', 'The level of testing: Unit, Integration, End-to-End, Acceptance, Performance, or Security.'),
      note('Status', 'The outcome of the latest run: Not Run, Passing, Failing, or Skipped.'),
      note('Steps', 'The actions to perform, in order (e.g. 1. Open the login page 2. Enter a wrong password).'),
      note('Expected Result', 'What should happen when the system works correctly. The outcome is compared against this.'),
      note('Actual Result', 'What happened when the test was last run. Leave it empty until the test has been run.'),
      notes('Test data, environment, preconditions, or anything else needed to run the test.')
    ]
  },

  tool: {
    icon: '⚙',
    title: 'Tool',
    description:
      'A callable function with a concrete implementation. The AI reads the name, description, and parameters to decide when and how to call it, then runs the code and uses what it returns.',
    fields: [
      name('The function name the AI calls the tool by (e.g. get_order_status). Keep it short and descriptive.'),
      describe('What the tool does and when the AI should call it. This is the main text the AI uses to choose between tools.'),
      note('Language', 'The language of the code: Python, JavaScript, TypeScript, Shell, SQL, or Other.'),
      note('Parameters', `The arguments the tool takes, each with a name and a type (${KEY_VALUE_TYPES}).`),
      note('Returns', 'What the tool gives back (e.g. The order status as JSON).'),
      note('Code', 'The implementation itself. It should take the parameters above and return what Returns describes.')
    ]
  },

  group: {
    icon: '▣',
    title: 'Group',
    description:
      'A sub-process that holds a related set of steps. The AI treats its contents as one unit of work with a shared purpose and completes the steps inside before the flow continues past the group.',
    fields: [
      name('A short label for the phase or unit of work (e.g. Research phase).'),
      describe('What the steps inside achieve together, and what the group hands on to the steps after it.')
    ]
  },

  connection: {
    icon: '→',
    title: 'Connection',
    description:
      'A sequence flow that sets the order of the steps: the element at the arrow’s head comes after the one at its tail. The AI follows the connections to decide what to do next; where several leave a decision, their names tell it which path to take.',
    fields: [
      name(
        'An optional label shown on the arrow. On paths leaving a decision, name the condition for taking it (e.g. Yes, Approved, Over budget).'
      )
    ]
  },

  'start-none': {
    icon: '◉',
    title: 'Start',
    description:
      'Marks where the workflow begins. The AI starts here and follows the connections from this event, so a diagram usually has exactly one start.',
    fields: [
      name('What begins the workflow, in a few words (e.g. Order received).'),
      describe('How or when the workflow begins, and what input is available at the start.')
    ]
  },

  'start-message': {
    icon: '✉',
    title: 'Message Start',
    description:
      'Starts the workflow when a specific message arrives, such as an email, a web request, or a hand-off from another process. The AI takes the message’s content as the workflow’s first input.',
    fields: [
      name('The message that starts the workflow, in a few words (e.g. Request received).'),
      note(
        'Message',
        'Which message the workflow waits for and what it carries. Name the event after it, and spell out its content in the Description (e.g. a support ticket with subject, body, and customer).'
      ),
      describe('Where the message comes from and what the workflow should do with its content.')
    ]
  },

  'start-timer': {
    icon: '◷',
    title: 'Timer Start',
    description:
      'Starts the workflow at a set time or on a schedule, such as every morning or once a week. The AI reads the timer to understand when and how often the workflow runs.',
    fields: [
      name('When the workflow runs, in plain words (e.g. Every morning).'),
      note(
        'Timer',
        'The time or schedule in ISO 8601 form: a date and time (e.g. 2024-01-01T09:00:00Z), a duration (e.g. PT1H), or a repeating cycle (e.g. R/P1D for every day).'
      ),
      describe('What each run should cover (e.g. everything that arrived since the previous run).')
    ]
  },

  'start-conditional': {
    icon: '≋',
    title: 'Conditional Start',
    description:
      'Starts the workflow when a condition becomes true, such as stock running low or a metric crossing a threshold. The AI reads the condition to know what to watch for.',
    fields: [
      name('The situation that starts the workflow, in a few words (e.g. Stock running low).'),
      note(
        'Condition',
        'The condition to watch, as an expression (e.g. ${stock < 10}) or in plain words. The workflow starts when it becomes true.'
      ),
      describe('Where the watched values come from and what the first steps should know about the trigger.')
    ]
  },

  'start-signal': {
    icon: '△',
    title: 'Signal Start',
    description:
      'Starts the workflow when a broadcast signal is received. Unlike a message, a signal has no single recipient: every workflow waiting for it starts at the same time.',
    fields: [
      name('The signal that starts the workflow (e.g. Release announced).'),
      note('Signal', 'Which broadcast this event listens for. Give it the same name as the Signal Throw that sends it.'),
      describe('Who sends the signal and what the workflow should do when it arrives.')
    ]
  },

  end: {
    icon: '◉',
    title: 'End Event',
    description:
      'Marks where a path of the workflow finishes. When the AI reaches an end event, that path is complete; a workflow can have several ends for different outcomes.',
    fields: [name('The outcome this end stands for (e.g. Order complete, Request rejected).')]
  },

  'intermediate-none': {
    icon: '◎',
    title: 'Intermediate Event',
    description:
      'A milestone in the middle of the flow, with no trigger of its own. The AI passes through it and notes the state it marks, which makes progress visible and gives later steps a point to refer to.',
    fields: [
      name('The state reached at this point (e.g. Draft ready).'),
      describe('What is true once the flow reaches this point, and what should be ready for the next steps.')
    ]
  },

  'intermediate-message-catch': {
    icon: '✉',
    title: 'Message Catch',
    description:
      'Pauses the flow until a specific message arrives, such as a reply, an approval, or a callback. The AI waits here and continues with the message’s content as new input.',
    fields: [
      name('The message being waited for (e.g. Reply received).'),
      note(
        'Message',
        'Which message the flow waits for and what it carries. Name the event after it, and describe its content in the Description.'
      ),
      describe('Who sends the message, and what to do if it does not arrive.')
    ]
  },

  'intermediate-message-throw': {
    icon: '✉',
    title: 'Message Throw',
    description:
      'Sends a message to another participant or process, such as a notice to a customer or a request to another team. The AI writes and sends the message, then continues without waiting for a reply.',
    fields: [
      name('The message being sent (e.g. Notify customer).'),
      note(
        'Message',
        'What the message says and who receives it. Name the event after it, and spell out its content in the Description.'
      ),
      describe('The recipient, the channel, and anything the message must include.')
    ]
  },

  'intermediate-timer': {
    icon: '◷',
    title: 'Timer',
    description:
      'Pauses the flow for a set time or until a given moment. The AI waits here before it continues, for example to give someone time to reply or to run the next step at a fixed hour.',
    fields: [
      name('The wait in plain words (e.g. Wait 30 minutes).'),
      note(
        'Timer',
        'How long to wait, or until when, in ISO 8601 form: a duration (e.g. PT30M) or a date and time (e.g. 2024-01-01T09:00:00Z).'
      ),
      describe('Why the flow waits here and what to check when the wait is over.')
    ]
  },

  'intermediate-signal-catch': {
    icon: '△',
    title: 'Signal Catch',
    description:
      'Pauses the flow until a broadcast signal is received. Every path waiting for the same signal continues at the same time when it is sent.',
    fields: [
      name('The signal being waited for (e.g. Build finished).'),
      note('Signal', 'Which broadcast the flow waits for. Give it the same name as the Signal Throw that sends it.'),
      describe('Who sends the signal and what the flow should do once it arrives.')
    ]
  },

  'intermediate-signal-throw': {
    icon: '△',
    title: 'Signal Throw',
    description:
      'Broadcasts a signal to every process and path listening for it, then continues. Use it to announce something that many parts of the workflow care about, such as a release or a change of status.',
    fields: [
      name('The signal being sent (e.g. Announce release).'),
      note('Signal', 'Which broadcast this event sends. Every Signal Start and Signal Catch of the same name responds to it.'),
      describe('What the signal announces and which parts of the workflow are expected to react.')
    ]
  },

  annotation: {
    icon: '✎',
    title: 'Text Annotation',
    description:
      'A note attached to an element to explain it. Annotations take no part in the flow; the AI reads them as extra guidance about the element they are connected to.',
    fields: [
      note(
        'Text',
        'The note itself: an explanation, a caveat, or a reminder for whoever reads the diagram (e.g. Check with legal before publishing).'
      )
    ]
  },

  association: {
    icon: '—',
    title: 'Association',
    description:
      'A dotted line that attaches a text annotation to an element. It sets no order and carries no data; it tells the AI which element the note is about.',
    fields: []
  },

  label: {
    icon: '𝐓',
    title: 'Label',
    description:
      'The name of an event, gateway, connection, or data store, drawn beside it so that it can be placed on its own. The AI reads it as that element’s name. Double-click the label to change its text; select the element itself to edit its other properties.',
    fields: []
  },

  datastore: {
    icon: '⊞',
    title: 'Data Store',
    description:
      'A lasting store of data that the workflow reads from or writes to, such as a database, a spreadsheet, or a shared folder. Connect a step to it when the step writes data there, and the store to a step that reads from it; the AI treats it as a shared source that outlives a single run.',
    fields: [name('What the store holds (e.g. Customer records).')]
  },

  dataoutput: {
    icon: '→',
    title: 'Data Output Association',
    description:
      'A dotted arrow from a step to a data store, showing that the step writes its results there. The AI saves or updates that data as part of the step.',
    fields: []
  },

  groupcategory: {
    icon: '▣',
    title: 'Group',
    description:
      'A dashed frame that gathers related elements, such as the steps of one phase or the work of one team. It does not affect the flow; the AI reads its name as a hint about what the framed elements have in common.',
    fields: [
      name('The theme the framed elements share (e.g. Data preparation).'),
      describe('Why these elements belong together and anything that applies to all of them.')
    ]
  },

  'exclusive-gateway': {
    icon: '✕',
    title: 'Decision',
    description:
      'A point where the flow takes exactly one of several paths. The AI weighs the question, then follows the single outgoing connection whose name matches the answer.',
    fields: [
      name('The question being decided (e.g. Approved?). Name the outgoing connections after its answers (e.g. Yes, No).'),
      describe('How to decide: the criteria, the data to look at, and which path to take when none clearly applies.')
    ]
  },

  'parallel-gateway': {
    icon: '+',
    title: 'Parallel',
    description:
      'Splits the flow into paths that all run at the same time, or joins such paths back together. At a split the AI carries out every outgoing path; at a join it waits until all incoming paths have finished before it continues.',
    fields: [
      name('What the split or join is for (e.g. Split the work).'),
      describe('What each branch contributes, and how the results are combined where the paths meet again.')
    ]
  },

  risk: {
    icon: '⚠',
    title: 'Risk',
    description:
      'A potential threat or uncertainty that could harm the project or its outcome. The AI weighs probability against impact to judge how much attention the risk deserves, and keeps the mitigation in mind when it plans or reviews the work.',
    fields: [
      name('A short statement of the risk (e.g. Supplier delivers late).'),
      note('Probability', 'How likely the risk is to happen: Low, Medium, High, or Critical.'),
      note('Impact', 'How much harm it would do if it happened: Low, Medium, High, or Critical.'),
      note(
        'Mitigation Strategy',
        'How the risk will be reduced, avoided, or handled if it happens (e.g. Keep a second supplier on standby).'
      ),
      note('Owner', 'The person who watches the risk and acts on it (e.g. Project lead).'),
      notes('Early warning signs, related risks, or how the risk has developed over time.')
    ]
  },

  'decision-record': {
    icon: '⚖',
    title: 'Decision Record',
    description:
      'An Architecture Decision Record (ADR): a decision that has been made, with its context and consequences. The AI treats accepted decisions as settled and follows them instead of reopening the choice.',
    fields: [
      note('Title', 'The decision in a few words (e.g. Use PostgreSQL for order data).'),
      note(
        'Status',
        'Where the decision stands: Proposed (still open), Accepted (in force), Deprecated (no longer followed), or Superseded (replaced by a later decision).'
      ),
      note('Context', 'The situation that called for a decision: the requirements, constraints, and options considered.'),
      note('Decision', 'What was decided, stated plainly (e.g. Orders are stored in PostgreSQL).'),
      note('Consequences', 'What follows from the decision, good and bad: trade-offs, new work, and what becomes harder.'),
      notes('Who decided and when, related decisions, or what would make you revisit this one.')
    ]
  },

  kpi: {
    icon: '◈',
    title: 'KPI',
    description:
      'A Key Performance Indicator: a measurable target used to judge whether a process or initiative is succeeding. The AI uses the formula and the target to work out the value, compare it with the goal, and report progress.',
    fields: [
      name('What is being measured (e.g. Weekly active users).'),
      note('Target Value', 'The number the team aims to reach (e.g. 100), in the unit given below.'),
      note('Unit', 'The unit of the target value (e.g. users, %, ms).'),
      note(
        'Formula / Calculation',
        'How the value is computed from the data, as a formula or a query (e.g. COUNT(DISTINCT user_id) over 7 days).'
      ),
      note('Reporting Frequency', 'How often the value is measured and reported: Daily, Weekly, Monthly, Quarterly, or Annually.'),
      owner('Product lead'),
      describe('What the indicator shows and why it matters.')
    ]
  },

  'api-endpoint': {
    icon: '⇄',
    title: 'API Endpoint',
    description:
      'A single REST or GraphQL endpoint: its method, path, authentication, and the shape of its requests and responses. The AI uses it to call the endpoint correctly, or to implement it to this contract.',
    fields: [
      name('A short label for what the endpoint does (e.g. Get order).'),
      note(
        'Service',
        'The service that provides the endpoint. Type the name of a Service, or draw a connection from a Service element on the canvas to this endpoint.'
      ),
      note('HTTP Method', 'The request method: GET, POST, PUT, PATCH, DELETE, or OPTIONS.'),
      note('Path', 'The route after the service’s base URL, with path parameters in braces (e.g. /api/v1/orders/{id}).'),
      note('Status Code', 'The status code of a successful response (e.g. 200, 201, or 204).'),
      note('Auth', `How callers authenticate: ${AUTH_SCHEMES}.`),
      note('Request Schema', 'The shape of the request body (e.g. { "id": "string" }). Leave it empty when the request has no body.'),
      note('Response Schema', 'The shape of the response body (e.g. { "status": "shipped" }).'),
      describe('What the endpoint does, its side effects, and the errors it can return.')
    ]
  },

  prompt: {
    icon: '»',
    title: 'Prompt',
    description:
      'A reusable prompt template: system instructions, a user message, and the expected output format. The AI runs it as written, with the template variables filled in, so prompts can be versioned, reused, and combined across workflows.',
    fields: [
      name('A short label for what the prompt does (e.g. Summarise support ticket).'),
      note(
        'System Message',
        'Instructions that set the model’s role, tone, and limits before the conversation starts (e.g. You are a concise technical writer).'
      ),
      note(
        'User Message',
        'The request itself. Write template variables in double braces (e.g. {{ticket_text}}); they are filled in when the prompt runs.'
      ),
      note('Output Format', 'The form the answer should take: Text, JSON, Markdown, Code, List, or Table.'),
      note('Model', 'The model to run this prompt with. Leave it on “inherit default” to use the diagram’s default model.'),
      note(
        'Temperature',
        'How much the output may vary, from 0 (deterministic) to 1 (most creative). Low values suit extraction and code, higher ones brainstorming.'
      ),
      notes('When to use this prompt, its known limits, or what changed between versions.')
    ]
  },

  objective: {
    icon: '◎',
    title: 'Objective',
    description:
      'A strategic goal or OKR: a time-bound outcome the team aims to achieve. The AI uses it to judge whether work contributes to what matters, and the key results to measure progress.',
    fields: [
      name('The goal in a few words (e.g. Grow self-serve sign-ups).'),
      note('Status', 'Where the objective stands: Draft, Active, Achieved, or Missed.'),
      note('Timeframe', 'The period it is set for: Q1, Q2, Q3, Q4, Annual, or Custom (give the dates in Notes).'),
      note(
        'Key Results',
        'The measurable outcomes that show the objective is met, one per line (e.g. KR1: 20% more sign-ups by the end of Q3).'
      ),
      owner('Head of Growth'),
      notes('Background, related KPIs, or the dates of a custom timeframe.')
    ]
  },

  stakeholder: {
    icon: '◉',
    title: 'Stakeholder',
    description:
      'A person, role, or organisation with an interest in the outcome or influence over it. The AI considers their interest and influence when it weighs trade-offs, and follows the engagement strategy when it drafts communication for them.',
    fields: [
      name('Who the stakeholder is (e.g. Head of Finance).'),
      note('Interest', `How much the outcome matters to them: ${LOW_MEDIUM_HIGH}.`),
      note('Influence', `How much they can shape or block the outcome: ${LOW_MEDIUM_HIGH}.`),
      note(
        'Engagement Strategy',
        'How you will keep them informed and involved (e.g. a monthly review, early access to drafts).'
      ),
      notes('Their concerns, preferences, or the history of the relationship.')
    ]
  },

  requirement: {
    icon: '◆',
    title: 'Requirement',
    description:
      'A business or functional requirement that the solution must meet. The AI uses the priority to decide what to build first and the acceptance criteria to check that the requirement has been met.',
    fields: [
      name('The requirement, stated as a capability (e.g. Users can reset their password).'),
      note('Priority', MOSCOW),
      note('Status', 'Where the requirement stands: Draft, Agreed, Implemented, Verified, or Rejected.'),
      note('Source', 'Where the requirement comes from (e.g. Customer interviews, a regulation, or a stakeholder).'),
      note('Acceptance Criteria', 'The checks that show the requirement is met. Make each one testable.'),
      notes('Assumptions, open questions, or related requirements.')
    ]
  },

  assumption: {
    icon: '?',
    title: 'Assumption',
    description:
      'Something the project takes to be true without having proved it. Writing it down brings hidden risk into view: the AI treats unvalidated assumptions with caution and points out work that depends on them.',
    fields: [
      name('The assumption, stated as a fact (e.g. Users have a stable connection).'),
      note('Status', 'Whether it has been checked: Unvalidated, Validated, or Invalidated.'),
      note('Basis', 'Why you believe it: the evidence, experience, or source behind it.'),
      note('If Wrong', 'What happens if it turns out to be false, and which parts of the work would have to change.'),
      note('Owner', 'The person responsible for checking it (e.g. Tech lead).'),
      notes('How and when it will be checked, or anything else worth noting.')
    ]
  },

  feature: {
    icon: '★',
    title: 'Feature',
    description:
      'A distinct product capability that delivers value to users. It sits between epics and stories: the AI uses the value statement to understand why the feature exists and the acceptance criteria to decide when it is done.',
    fields: [
      name('The capability in a few words (e.g. Dark mode).'),
      note('Status', 'Where the feature is in its life: Idea, Planned, In Progress, Shipped, or Deprecated.'),
      note('Value Statement', 'What the feature gives users and the business (e.g. Less eye strain when working at night).'),
      note('Acceptance Criteria', 'The conditions that must hold for the feature to count as done.'),
      note('Owner', 'The person responsible for the feature (e.g. Product manager).'),
      notes('Scope limits, dependencies, or the stories that make it up.')
    ]
  },

  epic: {
    icon: '◈',
    title: 'Epic',
    description:
      'A large body of work that groups features and stories under a common strategic theme, often spanning several sprints or quarters. The AI uses its goal to keep the work beneath it pointed in the same direction.',
    fields: [
      name('The body of work in a few words (e.g. Self-serve onboarding).'),
      note('Status', 'Where the epic stands: Draft, Active, Complete, or Cancelled.'),
      note('Strategic Theme', 'The broader theme or bet it serves (e.g. Growth).'),
      note('Goal', 'What the epic should achieve once all of its work is done.'),
      owner('Product director'),
      notes('Scope, milestones, or the features and stories it includes.')
    ]
  },

  journey: {
    icon: '→',
    title: 'Journey',
    description:
      'A user journey: the sequence of steps a persona takes to reach a goal, with the pain points and opportunities along the way. The AI walks through the journey from the user’s side to find friction and suggest improvements.',
    fields: [
      name('A short name for the journey (e.g. First purchase).'),
      note(
        'Persona',
        'Who takes the journey. Type the name of a Persona, or draw a connection from a Persona element on the canvas to this Journey.'
      ),
      note('Goal', 'What the persona wants to accomplish (e.g. Buy a plan without help).'),
      note('Steps', 'The stages of the journey in order (e.g. 1. Visit the pricing page 2. Pick a plan).'),
      note('Pain Points', 'Where the persona struggles, hesitates, or gives up.'),
      note('Opportunities', 'Where the experience could be improved, and how.'),
      notes('The research behind the journey, the channels involved, or anything else worth noting.')
    ]
  },

  experiment: {
    icon: '⚗',
    title: 'Experiment',
    description:
      'A product experiment or A/B test: a hypothesis, the audience it is tried on, and the metric that decides it. The AI uses these to design the test, judge the result against the success metric, and record what was learned.',
    fields: [
      name('A short name for the experiment (e.g. Shorter sign-up form).'),
      note('Status', 'Where it stands: Draft, Running, Complete, or Abandoned.'),
      note('Hypothesis', 'What you expect and why, in the form: We believe that [change] will result in [outcome] because [rationale].'),
      note('Audience', 'Who takes part in the experiment (e.g. New visitors on mobile).'),
      note('Success Metric', 'The measure that decides whether the hypothesis holds, with its threshold (e.g. Sign-up rate up by 10%).'),
      note('Result', 'What happened and what you learned, once the experiment is complete.'),
      notes('Duration, sample size, variants, or ideas for a follow-up.')
    ]
  },

  service: {
    icon: '⬡',
    title: 'Service',
    description:
      'An internal or external service: where it lives, how to authenticate, and which version is in use. It gives the AI the context for every API Endpoint connected to it and marks a boundary between parts of the system.',
    fields: [
      name('The service’s name (e.g. Orders Service).'),
      note('Base URL', 'The address that all of its endpoints start with (e.g. https://api.example.com).'),
      note('Version', 'The version of its API in use (e.g. v2).'),
      note('Auth', `How clients authenticate: ${AUTH_SCHEMES}.`),
      describe('What the service is responsible for, who runs it, and any limits callers should know about (e.g. rate limits).')
    ]
  },

  component: {
    icon: '▣',
    title: 'Component',
    description:
      'A UI or software component: what kind it is, its interface, and how it is used. The AI relies on the interface to use the component correctly in generated code, or to build it to that contract.',
    fields: [
      name('The component’s name as it appears in code (e.g. DatePicker).'),
      note('Type', 'What kind of component it is: UI Component, Layout, Page, Hook, Utility, Service, or Library.'),
      note('Props / Interface', 'The inputs and outputs it exposes, written as code (e.g. { value: Date; onChange: (date: Date) => void }).'),
      describe('Where and how it is used, and anything callers must know.')
    ]
  },

  database: {
    icon: '⬢',
    title: 'Database',
    description:
      'A database of the system: its engine, where it runs, and how it is used. The AI uses it to write queries in the right dialect and to respect the access patterns the data layer is built for.',
    fields: [
      name('A readable name for the database (e.g. Orders database).'),
      note('Engine', 'The database engine: PostgreSQL, MySQL, SQLite, MongoDB, Redis, DynamoDB, Firestore, or Other.'),
      note('Host', 'Where it runs, as host and port (e.g. db.internal:5432). Keep passwords and other secrets out of the diagram.'),
      note('Schema', 'The schema or database name in use (e.g. public).'),
      note('Access Pattern', 'How the data is read and written (e.g. frequent lookups by order id, nightly batch imports).'),
      notes('Retention, backups, replication, or anything else worth noting.')
    ]
  },

  event: {
    icon: '⚡',
    title: 'Event',
    description:
      'A domain event in an event-driven system: something that happened, published by one service and handled by others. The AI uses the producer, consumers, and payload schema to keep publishers and handlers in agreement.',
    fields: [
      note('Event Name', 'The event’s name, usually in the past tense (e.g. OrderPlaced).'),
      note('Producer', 'The service that publishes the event (e.g. Checkout Service).'),
      note('Consumers', 'The services that react to it (e.g. Billing, Shipping).'),
      note(
        'Broker',
        'What carries the event: Kafka, RabbitMQ, AWS SNS, AWS SQS, Google Pub/Sub, Redis Pub/Sub, Custom, or None.'
      ),
      note('Payload Schema', 'The shape of the data the event carries (e.g. { "orderId": "string" }).'),
      notes('Ordering and delivery guarantees, versioning, or anything else worth noting.')
    ]
  }
};
