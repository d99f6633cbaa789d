// Answers "latitude longitude" lines from standard input with the time zones that the
// timezone-boundary-builder polygons (npm geo-tz) give there, comma-separated, one line each.
const { find } = require('geo-tz');
const readline = require('readline');

const lines = readline.createInterface({ input: process.stdin });
const answers = [];
lines.on('line', (line) => {
    const [latitude, longitude] = line.trim().split(/\s+/).map(Number);
    answers.push(Number.isFinite(latitude) && Number.isFinite(longitude) ? find(latitude, longitude).join(',') : '');
});
lines.on('close', () => process.stdout.write(answers.join('\n') + (answers.length ? '\n' : '')));
