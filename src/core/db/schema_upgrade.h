#pragma once

class Session;

// Brings a file of schema version `from` up to `to`, inside the caller's
// transaction. A version above the current one has no step to run.
void upgradeSchema(Session& session, int from, int to);
