#pragma once

// Makes the model's classes known where they are looked up by name or type: the
// archive classes of activities and their parts, and the model coordinate for the
// coordinate transformer. Called once at start-up; safe to call again.
void registerModelClasses();
