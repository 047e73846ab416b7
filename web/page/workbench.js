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

// The summary gives the physical flow with the models' sign (negative: drawn out of the soil); a
// designer reads its size in cfm and L/s (batch/flow_units.h).
const cubicCmPerSecondPerCfm = 471.947443;

function flowText(flowCm3s) {
  const drawn = Math.abs(flowCm3s);
  const cfm = drawn / cubicCmPerSecondPerCfm;
  const litresPerSecond = drawn / 1000;
  return `${cfm.toPrecision(4)} cfm (${litresPerSecond.toPrecision(4)} L/s, ${drawn.toPrecision(7)} cm3/s) drawn`;
}

async function runDefault() {
  const state = document.getElementById('run-state');
  state.classList.remove('failed');
  state.textContent = 'Running…';
  const started = performance.now();
  try {
    const { summary } = await api.run({ case: { model: 'pit' }, solver: 'exact' });
    show('efficiency', `${summary.efficiency} %`);
    show('flow-out', flowText(summary.flow_out_cm3s));
    show('cells', String(summary.cells));
    state.textContent = `Done in ${((performance.now() - started) / 1000).toFixed(2)} s.`;
  } catch (error) {
    state.classList.add('failed');
    state.textContent = error.message;
  }
}

document.getElementById('run-default').addEventListener('click', runDefault);
runDefault();
