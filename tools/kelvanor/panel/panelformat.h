#pragma once

// The texts that the panel formats from its state, shared by the rollout builders and the
// control callback. Each writes into the panel's buffers (panelstate.h) or into the given one.

// The range slider labels: "VMag [%.1f,%.1f]", "Log(Dist) [%.1f,%.1f]" and, for spectral
// class i, "%s [%.1f,%.1f]" with its name.
void formatVMagLabel();
void formatLogDistLabel();
void formatSpTypeLabel(int i);

// The two result lines of the velocity rollout from averageVelocity and the counts.
void formatAverageLabels(char* velocityLine, char* countLine, int size);
// aveVelXText .. aveVelZText: "%.2f km/s" of each component of averageVelocity.
void writeAverageFields();
// lsrLText, lsrBText, lsrSpeedText from the direction and length of lsrVelocity.
void writeLsrFields();

// The leading decimal number of a text, 0 when it starts with none; what follows it (a unit)
// is ignored.
double leadingNumber(const char* text);
