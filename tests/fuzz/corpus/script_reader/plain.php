<?php
echo "uno\n";
echo "dos\n";
