# The build type of the application a user gets from the run command (fully optimised, no debug
# information), and the one scripts/benchmarks.sh measures: the budgets hold in the build the user runs.
APP_BUILD_TYPE=Release
