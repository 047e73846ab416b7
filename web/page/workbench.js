// The workbench page: for now one run of the default pit case through the server, which shows
// that the page, its token cookie and its policy work end to end.

const api = {
  async run(request) {
    const answer = await fetch('/api/run', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(request),
    });
    const body = await answer.json();
    if (body.error) throw new Error(body.error);
    return body;
  },
};

function show(id, text) {
  document.getElementById(id).textContent = text;
}

// The models' flows are cm3/s; a designer reads cfm and L/s.
function flowText(flowCm3s) {
  const cfm = flowCm3s / 471.947443;
  const litresPerSecond = flowCm3s / 1000;
  return `${flowCm3s.toPrecision(6)} cm3/s (${cfm.toFixed(2)} cfm, ${litresPerSecond.toFixed(2)} L/s)`;
}

async function runDefault() {
  const state = document.getElementById('run-state');
  state.classList.remove('failed');
  state.textContent = 'Running…';
  const started = performance.now();
  try {
    const { summary } = await api.run({ case: { model: 'pit' }, solver: 'exact' });
    show('efficiency', `${summary.efficiency} %`);
    show('flow-out', flowText(summary.flowOut));
    show('cells', String(summary.cells));
    state.textContent = `Done in ${((performance.now() - started) / 1000).toFixed(2)} s.`;
  } catch (error) {
    state.classList.add('failed');
    state.textContent = error.message;
  }
}

document.getElementById('run-default').addEventListener('click', runDefault);
runDefault();
