# Launch arguments and the single-instance hand-over, with the real program.
brindlequay_e2e(test_launch_arguments_e2e SCRIPT launch-arguments-e2e.sh)
