/*
 * Declares the single function whose definition in Sample.cpp returns zero.
 */
#pragma once
int Sample();
