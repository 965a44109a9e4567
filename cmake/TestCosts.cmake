# Written by Tools/TestCosts/write-test-costs.sh from the timings of a whole ctest run of the sanitized
# build: the seconds each entry took. ctest starts the costliest entries first.
set(NERRA_TEST_COSTS
  nerra_runtime_player_tests=285
)
