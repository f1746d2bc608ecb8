# A CUPS server of the test's own, on a private socket with its own folders, with two
# PDF queues: "loomwright-pdf" (cups-pdf, the default, A4 by default) and
# "loomwright-folder" (Letter by default), whose backend writes each job's PDF into a
# folder of its own as TITLE.pdf. Sourced by the tests; needs root (the backends run
# as root), cupsd, lpadmin and cups-pdf, and skips (exit 77) without them.
# cups_start FOLDER sets CUPS_SERVER, cups_pdf_folder (cups-pdf's Out folder),
# cups_second_folder and cups_second_ppd; cups_stop ends the server.

cups_skip() { echo "$1: skipped"; exit 77; }

# The configuration of a cupsd of the test's own in FOLDER: its socket, its folders, the
# programs it runs from SERVERBIN, everything open to all; further cupsd.conf lines after.
cups_write_conf() {  # folder serverbin [cupsd.conf lines...]
    local cups="$1" serverbin="$2"
    shift 2
    {
        echo "Listen $cups/cups.sock"
        echo "LogLevel info"
        [ $# -eq 0 ] || printf '%s\n' "$@"
        cat <<EOF
WebInterface No
Browsing Off
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
    } >"$cups/conf/cupsd.conf"
    cat >"$cups/conf/cups-files.conf" <<EOF
ServerRoot $cups/conf
RequestRoot $cups/spool
CacheDir $cups/cache
StateDir $cups/state
TempDir $cups/spool/tmp
AccessLog $cups/log/access_log
ErrorLog $cups/log/error_log
PageLog $cups/log/page_log
Printcap $cups/printcap
ServerBin $serverbin
DataDir /usr/share/cups
User lp
Group lp
SystemGroup root
EOF
}

cups_start() {
    local cups="$1"
    [ "$(id -u)" -eq 0 ] || cups_skip "not root"
    export PATH="$PATH:/usr/sbin"
    for tool in cupsd lpadmin lpinfo lpstat cupsreject cupsaccept; do
        command -v "$tool" >/dev/null || cups_skip "$tool missing"
    done
    [ -x /usr/lib/cups/backend/cups-pdf ] || cups_skip "the cups-pdf backend is missing"
    local ppd_file
    ppd_file=$(find /usr/share/ppd /usr/share/cups/model -name 'CUPS-PDF_opt.ppd' 2>/dev/null | head -n1)
    [ -n "$ppd_file" ] || cups_skip "the cups-pdf PPD file is missing"

    rm -rf "$cups"
    mkdir -p "$cups/conf/ppd" "$cups/spool/tmp" "$cups/cache" "$cups/state" "$cups/log" "$cups/second"
    export CUPS_SERVER="$cups/cups.sock"
    cups_second_folder="$cups/second"

    # The programs cupsd runs are the system's, with one backend of ours beside them.
    mkdir -p "$cups/serverbin/backend"
    local part
    for part in /usr/lib/cups/*; do
        [ "$(basename "$part")" = backend ] || ln -s "$part" "$cups/serverbin/$(basename "$part")"
    done
    for part in /usr/lib/cups/backend/*; do ln -s "$part" "$cups/serverbin/backend/$(basename "$part")"; done
    cat >"$cups/serverbin/backend/loomwright-folder" <<'EOF'
#!/bin/sh
# Writes the job's PDF to the folder its URI names, as TITLE.pdf, whole or not at all.
[ $# -eq 0 ] && { echo 'file loomwright-folder "Unknown" "A folder of PDF files"'; exit 0; }
folder=${DEVICE_URI#loomwright-folder:}
name=$(printf '%s' "$3" | tr '/' '_')
if [ -n "$6" ]; then cat "$6"; else cat; fi >"$folder/.$name.part" || exit 1
mv "$folder/.$name.part" "$folder/$name.pdf"
EOF
    chmod 0700 "$cups/serverbin/backend/loomwright-folder"

    cups_write_conf "$cups" "$cups/serverbin"
    cupsd -f -c "$cups/conf/cupsd.conf" -s "$cups/conf/cups-files.conf" &
    cupsd_pid=$!
    for _ in $(seq 100); do lpstat -r 2>/dev/null | grep -q "is running" && break; sleep 0.1; done
    lpstat -r | grep -q "is running" || { echo "cupsd did not start"; cat "$cups/log/error_log"; exit 1; }

    lpadmin -p loomwright-pdf -v cups-pdf:/ -P "$ppd_file" -E 2>/dev/null
    lpadmin -d loomwright-pdf
    # The second queue: the same papers, Letter by default, the PDF handed on as PDF.
    cups_second_ppd="$cups/second.ppd"
    sed -e 's/^\*Default\(PageSize\|PageRegion\|ImageableArea\|PaperDimension\): A4/*Default\1: Letter/' \
        -e 's/^\*NickName: .*/*NickName: "Loomwright test folder"/' "$ppd_file" >"$cups_second_ppd"
    printf '*cupsFilter: "application/vnd.cups-pdf 0 -"\n' >>"$cups_second_ppd"
    lpadmin -p loomwright-folder -v "loomwright-folder:$cups_second_folder" -P "$cups_second_ppd" -E 2>/dev/null
    lpstat -d | grep -q loomwright-pdf || { echo "the queue is not the default"; exit 1; }
    lpstat -p loomwright-folder >/dev/null || { echo "the second queue was not made"; exit 1; }

    # cups-pdf writes to its Out folder, ${HOME} being the job owner's home folder.
    local owner_home out_dir
    owner_home=$(getent passwd "$(id -un)" | cut -d: -f6)
    out_dir=$(awk '$1 == "Out" {print $2}' /etc/cups/cups-pdf.conf 2>/dev/null | tail -n1)
    out_dir=${out_dir:-'${HOME}/PDF'}
    cups_pdf_folder=${out_dir//'${HOME}'/$owner_home}
    mkdir -p "$cups_pdf_folder"
}

cups_stop() {
    if [ -n "${cupsd_pid:-}" ]; then kill "$cupsd_pid" 2>/dev/null; wait "$cupsd_pid" 2>/dev/null || true; fi
    cupsd_pid=""
    return 0
}
